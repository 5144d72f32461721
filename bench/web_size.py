#!/usr/bin/python3
"""The browser build built for size, measured both ways: bytes and pass time (printed, not a test).

    /usr/bin/python3 bench/web_size.py [--runs 2] [--variants shipped,link-O3,code-Os,all-Os]

Builds the game for the page in up to four ways, each in build-web-size/<variant>/ with its site
installed in build-web-size/<variant>/site:
  link-O3  for speed everywhere: the libraries, the game and the link at -O3
  shipped  as shipped: the link at -Oz (emscripten's size passes over the wasm and its script)
  code-Os  the game compiled at -Os as well
  all-Os   the SDL family too (tools/deps/sdl-family.sh with PULSEWAKE_DEPS_BUILD_TYPE=MinSizeRel,
           a prefix of its own: a first run builds it, about 3 minutes on 2 cores)
Then prints the bytes of the wasm and the game script plain, gzip -9 and brotli -q 11, and plays
bench/web_bench.py's scripted game in headless Chromium on each site in turn, --runs times
(alternating the variants, so a change in the machine's load falls on all of them): the mean
pass time of each scene, its ratio to the floor of the same run (the bare page, built once as
shipped) and to the shipped build's. Needs nothing running beside it.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_load import compressed_sizes  # noqa: E402

OUT = os.path.join(ROOT, 'build-web-size')
SIZE_CODE = ['-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG', '-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG']
# name: (libraries' build type, the game's cache settings)
VARIANTS = {
    'shipped': ('Release', []),
    'link-O3': ('Release', ['-DPULSEWAKE_WEB_LINK_OPTIMIZATION=-O3']),
    'code-Os': ('Release', SIZE_CODE),
    'all-Os': ('MinSizeRel', SIZE_CODE),
}
SCENES = ('bare page', 'logo', 'title', 'selection', 'mission', 'result')


def log(text):
    print(text, file=sys.stderr, flush=True)


def deps_prefix(build_type):
    env = dict(os.environ, PULSEWAKE_DEPS_BUILD_TYPE=build_type)
    out = subprocess.run(['bash', os.path.join(ROOT, 'tools', 'deps', 'sdl-family.sh'), 'web'],
                         env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
    return out.strip().splitlines()[-1]


def build(name, prefixes):
    build_type, settings = VARIANTS[name]
    if build_type not in prefixes:
        log('web_size: the SDL family built %s' % build_type)
        prefixes[build_type] = deps_prefix(build_type)
    folder = os.path.join(OUT, name)
    env = dict(os.environ, NODE_PATH='/usr/share/nodejs')
    log('web_size: building %s' % name)
    subprocess.run(['cmake', '--preset', 'web', '-B', folder, '-DPULSEWAKE_DEPS_PREFIX=' + prefixes[build_type]]
                   + settings, cwd=ROOT, env=env, check=True, stdout=subprocess.DEVNULL)
    targets = ['pulsewake'] + (['pulsewake-web-bare'] if name == 'shipped' else [])
    subprocess.run(['cmake', '--build', folder, '-j', str(os.cpu_count() or 2), '--target'] + targets,
                   env=env, check=True, stdout=subprocess.DEVNULL)
    site = os.path.join(folder, 'site')
    shutil.rmtree(site, ignore_errors=True)
    subprocess.run(['cmake', '--install', folder, '--prefix', site], check=True, stdout=subprocess.DEVNULL)
    return site


def site_file(site, kind):
    names = [n for n in os.listdir(site) if n.startswith('pulsewake.') and n.endswith('.' + kind)]
    if len(names) != 1:
        raise SystemExit('web_size: %s holds %r, not one pulsewake.*.%s' % (site, names, kind))
    return os.path.join(site, names[0])


def play(site):
    with tempfile.NamedTemporaryFile(suffix='.json') as f:
        env = dict(os.environ, PULSEWAKE_WEB_DIST=site, PULSEWAKE_WEB_BUILD_DIR=os.path.join(OUT, 'shipped'))
        subprocess.run([sys.executable, os.path.join(ROOT, 'bench', 'web_bench.py'), '--json', f.name],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        return json.load(open(f.name))


def kb(n):
    return '%.1f' % (n / 1000) if n is not None else '-'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=2)
    parser.add_argument('--variants', default=','.join(VARIANTS))
    args = parser.parse_args()
    names = args.variants.split(',')
    unknown = [n for n in names if n not in VARIANTS]
    if unknown:
        parser.error('unknown variant(s) %s: %s' % (', '.join(unknown), ', '.join(VARIANTS)))
    if 'shipped' not in names:
        names.insert(0, 'shipped')  # the yardstick, and the floor's build
    prefixes = {}
    sites = {name: build(name, prefixes) for name in names}

    print('| build | wasm KB: plain, gzip, brotli | script KB: plain, gzip, brotli |')
    print('|---|---|---|')
    for name in names:
        wasm, js = (compressed_sizes(site_file(sites[name], kind), {}) for kind in ('wasm', 'js'))
        print('| %s | %s | %s |' % (name, ', '.join(kb(n) for n in wasm), ', '.join(kb(n) for n in js)))
    print()

    results = {name: [] for name in names}
    for run in range(args.runs):
        for name in names:
            log('web_size: run %d of %d, %s' % (run + 1, args.runs, name))
            results[name].append(play(sites[name]))

    def mean_of(name, scene):
        return statistics.mean(r[scene]['mean'] for r in results[name] if scene in r)

    print('Mean pass time (ms, mean of %d runs), its ratio to the floor (the bare page) of the same runs,'
          ' and to the shipped build:' % args.runs)
    print()
    print('| scene | ' + ' | '.join(names) + ' |')
    print('|---|' + '---|' * len(names))
    for scene in SCENES:
        cells = []
        for name in names:
            m = mean_of(name, scene)
            floor = mean_of(name, 'bare page')
            cells.append('%.3f (%.1f x floor, %.2f x shipped)' % (m, m / floor, m / mean_of('shipped', scene)))
        print('| %s | %s |' % (scene, ' | '.join(cells)))
    print()
    print('load average at the end %.1f (%d cores)' % (os.getloadavg()[0], os.cpu_count()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
