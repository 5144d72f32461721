#!/usr/bin/python3
"""How fast the page starts for a new player, and how many bytes a first visit downloads (printed
figures, not a test), in Debian's headless Chromium through DevTools.

    bash tools/build-web.sh && /usr/bin/python3 bench/web_load.py [--runs N] [--profiles fast,slow]
                                                                  [--encodings plain,gzip] [--markdown]

Bytes: every file a first visit fetched (the page's own resource timing, index.html included), as
plain files and as a server sends them compressed: gzip -9 and brotli -q 11 of each file, each
kept only where it is smaller (that is what a server precompressing the site, or compressing every
type, sends). PULSEWAKE_WEB_DIST=folder measures another build of the site.

Throttled start: every run starts with an empty cache, the processor slowed 4x
(Emulation.setCPUThrottlingRate) and the network throttled (Network.emulateNetworkConditions),
for each profile:
  - fast: 9 Mbit/s down and up, 40 ms latency (a plain connection);
  - slow: 1.6 Mbit/s down and up, 150 ms latency (a slow phone);
and for each encoding: plain (the files as they are) or gzip (served precompressed with
Content-Encoding: gzip; Chromium offers brotli only over https, so a local server cannot use it).
From the page's own clock (navigation start = 0):
  - last byte: when the last of the wasm and the data finished arriving (resource timing);
  - gate: when the "Click to start" gate showed (the page's performance mark);
  - gate - last byte: what the page still does after the download (the data's digest, the wasm's
    instantiation, the game's start-up).
The floor, measured in the same run under the same throttling and encoding, alternating with the
page: a bare page of the same site that fetches the same two files side by side and does nothing
with them. The ratio gate / floor says how much the page adds to the bare transfer.
"""
import gzip
import http.server
import os
import re
import shutil
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'lib'))
import browser  # noqa: E402

DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))
PROFILES = {'fast': (9e6, 40), 'slow': (1.6e6, 150)}
FLOOR_PAGE = '''<!doctype html><meta charset="utf-8"><title>floor</title>
<body data-files="%s"><script src="floor.js"></script>'''
FLOOR_SCRIPT = '''var names = document.body.dataset.files.split(' ');
Promise.all(names.map(function (n) {
  return fetch(n).then(function (r) { return r.arrayBuffer(); });
})).then(function () { performance.mark('pulsewake-gate'); });'''
TIMES = '''(function () {
  var gate = performance.getEntriesByName('pulsewake-gate')[0];
  var last = 0, files = [location.pathname], sent = 0;
  performance.getEntriesByType('resource').forEach(function (r) {
    if (/\\.(wasm|data)$/.test(r.name)) last = Math.max(last, r.responseEnd);
    files.push(new URL(r.name).pathname);
    sent += r.encodedBodySize;
  });
  var nav = performance.getEntriesByType('navigation')[0];
  if (nav) sent += nav.encodedBodySize;
  var steps = {};
  ['data', 'checked', 'wasm', 'script', 'runtime'].forEach(function (n) {
    var m = performance.getEntriesByName('pulsewake-' + n)[0];
    if (m) steps[n] = m.startTime;
  });
  return gate ? [gate.startTime, last, steps, files, sent] : null;
})()'''


def compressed_sizes(path, cache):
    """Plain, gzip -9 and brotli -q 11 bytes of a file (brotli None without Debian's brotli)."""
    if path not in cache:
        data = open(path, 'rb').read()
        gz = len(gzip.compress(data, 9, mtime=0))
        br = None
        if shutil.which('brotli'):
            br = len(subprocess.run(['brotli', '-c', '-q', '11', path], check=True,
                                    stdout=subprocess.PIPE).stdout)
        cache[path] = (len(data), gz, br)
    return cache[path]


class GzipServer(threading.Thread):
    """A static server over `root` that sends every file gzip -9 compressed where that is smaller
    and the browser accepts it, as a server with precompressed files does."""

    def __init__(self, root):
        super().__init__(daemon=True)
        cache = {}

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **kw):
                super().__init__(*a, directory=root, **kw)

            def log_message(self, *_):
                pass

            def do_GET(self):
                path = self.translate_path(urllib.parse.urlsplit(self.path).path)
                if os.path.isdir(path):
                    path = os.path.join(path, 'index.html')
                if 'gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path):
                    return super().do_GET()
                if path not in cache:
                    data = open(path, 'rb').read()
                    cache[path] = (data, gzip.compress(data, 9, mtime=0))
                plain, packed = cache[path]
                body = packed if len(packed) < len(plain) else plain
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                if body is packed:
                    self.send_header('Content-Encoding', 'gzip')
                self.send_header('Vary', 'Accept-Encoding')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        Handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                      **{'.wasm': 'application/wasm', '.js': 'text/javascript'})
        # Compressed before the first request, as files compressed once next to them are: a
        # measured load never waits for the compression.
        for folder, _, files in os.walk(root):
            for name in files:
                path = os.path.join(folder, name)
                data = open(path, 'rb').read()
                cache[path] = (data, gzip.compress(data, 9, mtime=0))
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.port = self.httpd.server_address[1]

    def run(self):
        self.httpd.serve_forever()

    def stop(self):
        self.httpd.shutdown()


def load(s, url):
    s.open('about:blank')
    time.sleep(0.3)
    s.call('Network.clearBrowserCache')
    # A new player: no worker from the run before, nothing it kept (it would answer from its
    # cache, past the throttled network).
    origin = '/'.join(url.split('/')[:3])
    s.call('Storage.clearDataForOrigin', origin=origin, storageTypes='service_workers,cache_storage')
    s.open(url)
    return s.wait_for('the gate', 300, lambda: s.js(TIMES), every=0.05)


def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def main():
    runs = int(option('--runs', '3'))
    profiles = option('--profiles', 'fast,slow').split(',')
    encodings = option('--encodings', 'plain,gzip').split(',')
    markdown = '--markdown' in sys.argv
    browser.require(DIST)
    html = open(os.path.join(DIST, 'index.html'), encoding='utf-8').read()
    names = ' '.join(re.search(r'data-%s="([^"]+)"' % k, html).group(1) for k in ('wasm', 'data'))
    results = {}
    with browser.Session(DIST, window=(1024, 768), log=lambda *_: None) as s:
        with open(os.path.join(s.site, 'floor.html'), 'w') as f:
            f.write(FLOOR_PAGE % names)
        with open(os.path.join(s.site, 'floor.js'), 'w') as f:
            f.write(FLOOR_SCRIPT)
        www = os.path.dirname(os.path.dirname(s.site.rstrip('/')))
        subpath = os.path.relpath(s.site, www).rstrip('/') + '/'
        zipped = GzipServer(www)
        zipped.start()
        bases = {'plain': s.url, 'gzip': 'http://127.0.0.1:%d/%s' % (zipped.port, subpath)}
        s.call('Network.enable')
        s.call('Network.setCacheDisabled', cacheDisabled=True)
        s.call('Network.setBypassServiceWorker', bypass=True)
        s.call('Emulation.setCPUThrottlingRate', rate=4)
        try:
            for profile in profiles:
                bits, latency = PROFILES[profile]
                s.call('Network.emulateNetworkConditions', offline=False, latency=latency,
                       downloadThroughput=bits / 8, uploadThroughput=bits / 8)
                for encoding in encodings:
                    page, floor = [], []
                    for _ in range(runs):
                        floor.append(load(s, bases[encoding] + 'floor.html'))
                        page.append(load(s, bases[encoding]))
                    results[(profile, encoding)] = (page, floor)
        finally:
            zipped.stop()
        # The files of a first visit, as served from the site's folder.
        first_visit = sorted(set(results[next(iter(results))][0][0][3]))
        sizes = {}
        for path in first_visit:
            rel = path[path.index(subpath) + len(subpath):] if subpath in path else ''
            local = os.path.join(s.site, rel or 'index.html')
            if os.path.isfile(local):
                sizes[rel or 'index.html'] = compressed_sizes(local, {})
    load_avg = os.getloadavg()[0]

    def mb(n):
        return '%.2f MB' % (n / 1e6) if n is not None else 'n/a (no brotli)'
    plain = sum(v[0] for v in sizes.values())
    gz = sum(min(v[0], v[1]) for v in sizes.values())
    br = None if any(v[2] is None for v in sizes.values()) else sum(min(v[0], v[2]) for v in sizes.values())
    print('Bytes of a first visit (%d files): plain %s, gzip -9 %s, brotli -q 11 %s'
          % (len(sizes), mb(plain), mb(gz), mb(br)))
    if markdown:
        print('\n| File | Plain | gzip -9 | brotli -q 11 |\n|---|---|---|---|')
        fmt = '| %s | %s | %s | %s |'
    else:
        fmt = '  %-28s %12s %12s %12s'
    for name, (p, g, b) in sorted(sizes.items(), key=lambda kv: -kv[1][0]):
        short = re.sub(r'\.[0-9a-f]{10}\.', '.<hash>.', name)
        print(fmt % (short, '%d' % p, '%d' % min(p, g), '%d' % min(p, b) if b is not None else 'n/a'))
    if markdown:
        print(fmt % ('**total**', '%d' % plain, '%d' % gz, '%d' % br if br is not None else 'n/a'))

    med = statistics.median
    print('\nThrottled start, median of %d runs (CPU 4x; load average %.1f at the end)' % (runs, load_avg))
    if markdown:
        print('\n| Profile | Served | Bytes sent | Last byte | Gate | Gate - last byte | Floor (bare page) | Gate / floor |'
              '\n|---|---|---|---|---|---|---|---|')
    for (profile, encoding), (page, floor) in results.items():
        bits, latency = PROFILES[profile]
        gate = med(t[0] for t in page) / 1000
        last = med(t[1] for t in page) / 1000
        after = med(t[0] - t[1] for t in page) / 1000
        bare = med(t[0] for t in floor) / 1000
        sent = med(t[4] for t in page)
        label = '%s (%g Mbit/s, %d ms)' % (profile, bits / 1e6, latency)
        if markdown:
            print('| %s | %s | %.2f MB | %.2f s | %.2f s | %.2f s | %.2f s | %.2f |'
                  % (label, encoding, sent / 1e6, last, gate, after, bare, gate / bare))
        else:
            print('  %s, %s: %.2f MB sent; last byte %.2f s, gate %.2f s (gate - last byte %.2f s); '
                  'floor %.2f s; gate / floor %.2f' % (label, encoding, sent / 1e6, last, gate, after, bare, gate / bare))
        steps = ['data', 'checked', 'wasm', 'script', 'runtime']
        print('    after the last byte, median: ' + ', '.join(
            '%s %+.2f s' % (n, med(p[2][n] - p[1] for p in page if n in p[2]) / 1000)
            for n in steps if any(n in p[2] for p in page)))
        print('    each run (gate, last byte; floor): ' + '; '.join(
            '%.2f, %.2f; %.2f' % (p[0] / 1000, p[1] / 1000, f[0] / 1000) for p, f in zip(page, floor)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
