#!/usr/bin/python3
"""How fast the page starts for a new player on a plain connection and a slow phone (printed
figures, not a test), in Debian's headless Chromium through DevTools.

    bash tools/build-web.sh && /usr/bin/python3 bench/web_load.py [--runs N] [--markdown]

Every run starts with an empty cache, the network throttled to 9 Mbit/s down and up with 40 ms
latency (Network.emulateNetworkConditions) and the processor slowed 4x
(Emulation.setCPUThrottlingRate). From the page's own clock (navigation start = 0):
  - last byte: when the last of the wasm and the data finished arriving (resource timing);
  - gate: when the "Click to start" gate showed (the page's performance mark);
  - gate - last byte: what the page still does after the download (the data's digest, the wasm's
    instantiation, the game's start-up).
The floor, measured in the same run under the same throttling, alternating with the page: a bare
page of the same site that fetches the same two files side by side and does nothing with them.
The ratio gate / floor says how much the page adds to the bare transfer.
"""
import os
import re
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web', 'lib'))
import browser  # noqa: E402

DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))
FLOOR_PAGE = '''<!doctype html><meta charset="utf-8"><title>floor</title>
<body data-files="%s"><script src="floor.js"></script>'''
FLOOR_SCRIPT = '''var names = document.body.dataset.files.split(' ');
Promise.all(names.map(function (n) {
  return fetch(n).then(function (r) { return r.arrayBuffer(); });
})).then(function () { performance.mark('pulsewake-gate'); });'''
TIMES = '''(function () {
  var gate = performance.getEntriesByName('pulsewake-gate')[0];
  var last = 0;
  performance.getEntriesByType('resource').forEach(function (r) {
    if (/\\.(wasm|data)$/.test(r.name)) last = Math.max(last, r.responseEnd);
  });
  var steps = {};
  ['data', 'checked', 'wasm', 'script', 'runtime'].forEach(function (n) {
    var m = performance.getEntriesByName('pulsewake-' + n)[0];
    if (m) steps[n] = m.startTime;
  });
  return gate ? [gate.startTime, last, steps] : null;
})()'''


def load(s, url):
    s.open('about:blank')
    time.sleep(0.3)
    s.call('Network.clearBrowserCache')
    s.open(url)
    return s.wait_for('the gate', 120, lambda: s.js(TIMES), every=0.05)


def main():
    runs = int(sys.argv[sys.argv.index('--runs') + 1]) if '--runs' in sys.argv else 3
    browser.require(DIST)
    html = open(os.path.join(DIST, 'index.html'), encoding='utf-8').read()
    names = ' '.join(re.search(r'data-%s="([^"]+)"' % k, html).group(1) for k in ('wasm', 'data'))
    page, floor = [], []
    with browser.Session(DIST, window=(1024, 768), log=lambda *_: None) as s:
        with open(os.path.join(s.site, 'floor.html'), 'w') as f:
            f.write(FLOOR_PAGE % names)
        with open(os.path.join(s.site, 'floor.js'), 'w') as f:
            f.write(FLOOR_SCRIPT)
        s.call('Network.enable')
        s.call('Network.setCacheDisabled', cacheDisabled=True)
        s.call('Network.emulateNetworkConditions', offline=False, latency=40,
               downloadThroughput=9e6 / 8, uploadThroughput=9e6 / 8)
        s.call('Emulation.setCPUThrottlingRate', rate=4)
        for i in range(runs):
            floor.append(load(s, s.url + 'floor.html'))
            page.append(load(s, s.url))
    load_avg = os.getloadavg()[0]
    med = statistics.median
    gate = med(t[0] for t in page) / 1000
    last = med(t[1] for t in page) / 1000
    after = med(t[0] - t[1] for t in page) / 1000
    bare = med(t[0] for t in floor) / 1000
    rows = [('last byte of wasm and data', '%.2f s' % last, ''),
            ('gate shown', '%.2f s' % gate, 'goal 10 s'),
            ('gate - last byte', '%.2f s' % after, 'goal 1 s'),
            ('floor: the same two files, bare page', '%.2f s' % bare, ''),
            ('gate / floor', '%.2f' % (gate / bare), '')]
    markdown = '--markdown' in sys.argv
    print('Throttled start, median of %d runs (9 Mbit/s, 40 ms, CPU 4x; load average %.1f at the end)'
          % (runs, load_avg))
    if markdown:
        print('\n| Figure | Median | |\n|---|---|---|')
        for r in rows:
            print('| %s | %s | %s |' % r)
    else:
        for r in rows:
            print('  %-40s %10s  %s' % r)
    # Where the page's time after the last byte goes (its own marks, median over the runs).
    steps = ['data', 'checked', 'wasm', 'script', 'runtime']
    print('after the last byte, median: ' + ', '.join(
        '%s %+.2f s' % (n, med(p[2][n] - p[1] for p in page if n in p[2]) / 1000)
        for n in steps if any(n in p[2] for p in page)))
    print('each run (gate, last byte; floor): ' + '; '.join(
        '%.2f, %.2f; %.2f' % (p[0] / 1000, p[1] / 1000, f[0] / 1000) for p, f in zip(page, floor)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
