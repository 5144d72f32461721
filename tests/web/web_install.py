#!/usr/bin/python3
"""The page as players keep it, in Debian's headless Chromium through DevTools.

Against copies of the built site (dist/web or PULSEWAKE_WEB_DIST), served from a sub-path:
  - installable: Chromium's own check (Page.getInstallabilityErrors) reports nothing; the manifest
    parses without errors, its icons are PNGs of 192 and 512 px, start_url and scope are the
    site's folder, display is full screen or standalone;
  - offline: after one visit the server is stopped, a reload reaches the gate and the title plays;
  - an update: a second build put in the first one's place; an online reload runs the new build,
    and once it is kept the first build's files are gone from the cache (only the new build's are
    there);
  - an earlier page after an update: the page of the first build, as a tab left open over the
    update loads it, asks for its files from the new build's worker, which no longer keeps them
    (nor does the browser's own cache); it says a new version is out (as news, never that a file
    is damaged or missing);
  - a browser that refuses the worker: the page plays as without one, with no error.
The console must show no error.
"""
import hashlib
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import browser  # noqa: E402
import screens  # noqa: E402
from browser import Failure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))
WORKER = 'service-worker.js'
HASHED = re.compile(r'^[a-z]+\.[0-9a-f]{10}\.[a-z]+$')


def log(text):
    print(text, flush=True)


def hashed_files(site):
    return sorted(n for n in os.listdir(site) if HASHED.match(n))


def play(s):
    """The gate, then the title after a click on it."""
    s.wait_gate()
    x, y, w, h = s.canvas_origin()
    s.click_page(x + w / 2, y + h / 2)
    s.wait_for('the title', 180, lambda: screens.is_title(s.shot()), every=0.3)


def reload(s):
    """Reloads the page and waits until the new one has replaced it."""
    s.js('window.__before_reload = true')
    s.call('Page.reload', ignoreCache=False)
    s.wait_for('the page loaded again', 30, lambda: s.js('!window.__before_reload && '
                                                         'document.readyState !== "loading"'))


# Every cache of the origin with the names of what it holds (the path after the site's folder).
CACHES = """(async function () {
  var out = {};
  for (var key of await caches.keys()) {
    var c = await caches.open(key);
    out[key] = (await c.keys()).map(function (r) { return r.url; });
  }
  return JSON.stringify(out);
})()"""


def kept(s):
    """{cache name: sorted names relative to the site's folder ('' for the page)}"""
    base = s.url
    out = {}
    for key, urls in json.loads(s.js(CACHES)).items():
        out[key] = sorted(u[len(base):] if u.startswith(base) else u for u in urls)
    return out


def wait_kept(s, files, what):
    """Until exactly one cache holds exactly the page and `files`, and the worker controls the page."""
    want = sorted([''] + list(files))

    def done():
        if not s.js('!!(navigator.serviceWorker && navigator.serviceWorker.controller)'):
            return None
        caches = kept(s)
        return caches if len(caches) == 1 and list(caches.values())[0] == want else None
    try:
        return s.wait_for(what, 60, done, every=0.5)
    except Failure:
        raise Failure('%s: the caches hold %r; wanted one cache with %r' % (what, kept(s), want))


def installable(s):
    s.open(s.url)
    s.wait_gate()
    manifest = s.call('Page.getAppManifest')
    if manifest.get('errors'):
        raise Failure('the manifest has errors: %r' % manifest['errors'])
    if not manifest.get('url', '').startswith(s.url):
        raise Failure('no manifest in the site: %r' % manifest.get('url'))
    data = json.loads(manifest['data'])
    if data.get('start_url') != './' or data.get('scope') != './':
        raise Failure('start_url %r and scope %r are not the site\'s folder, relative'
                      % (data.get('start_url'), data.get('scope')))
    if data.get('display') not in ('fullscreen', 'standalone'):
        raise Failure('display is %r' % data.get('display'))
    sizes = set()
    for icon in data.get('icons', []):
        png = open(os.path.join(DIST, icon['src']), 'rb').read()
        w, h = int.from_bytes(png[16:20], 'big'), int.from_bytes(png[20:24], 'big')
        if png[:8] != b'\x89PNG\r\n\x1a\n' or icon.get('sizes') != '%dx%d' % (w, h):
            raise Failure('the icon %s is not a PNG of its size %s' % (icon['src'], icon.get('sizes')))
        sizes.add(w)
    if not {192, 512} <= sizes:
        raise Failure('the icons are %r px, not 192 and 512' % sorted(sizes))
    # The worker registers once the gate shows; the check is asked again until it settles.
    last = []
    try:
        s.wait_for('no installability errors', 20, lambda: not last.append(installability_errors(s))
                   and not last[-1], every=0.5)
    except Failure:
        raise Failure('Chromium reports the page not installable: %r' % last[-1])
    log('  installable: manifest %s, icons %r px, display %s'
        % (manifest['url'][len(s.url):], sorted(sizes), data['display']))


def installability_errors(s):
    return s.call('Page.getInstallabilityErrors').get('installabilityErrors', [])


def offline(s):
    s.open(s.url)
    play(s)
    wait_kept(s, hashed_files(DIST), 'the first visit kept')
    # The network gone: nothing answers at the site's address any more.
    s.server.terminate()
    s.server.wait(10)
    reload(s)
    play(s)
    log('  offline, a reload reached the gate and the title plays')


def new_build(site):
    """A second build in the first one's place: other data, so other names, as a build would
    write them (the page and the worker name the new files)."""
    page = os.path.join(site, 'index.html')
    html = open(page, encoding='utf-8').read()
    old = re.search(r'data-data="([^"]+)"', html).group(1)
    data = bytearray(open(os.path.join(site, old), 'rb').read())
    data[-1] ^= 0xFF
    digest = hashlib.sha256(data).hexdigest()
    name = 'pulsewake.%s.data' % digest[:10]
    os.remove(os.path.join(site, old))
    with open(os.path.join(site, name), 'wb') as f:
        f.write(data)
    html = html.replace(old, name)
    html = re.sub(r'data-data-sha256="[0-9a-f]{64}"', 'data-data-sha256="%s"' % digest, html)
    open(page, 'w', encoding='utf-8').write(html)
    worker = os.path.join(site, WORKER)
    text = open(worker, encoding='utf-8').read()
    if old not in text:
        raise Failure('the worker does not name the data %s' % old)
    build = re.search(r"BUILD = '([0-9a-f]+)'", text)
    if not build:
        raise Failure('no build id in the worker')
    text = text.replace(old, name).replace(build.group(0), "BUILD = '%s'" % digest[:10])
    open(worker, 'w', encoding='utf-8').write(text)
    return old, name


def update(s):
    first = hashed_files(s.site)
    s.open(s.url)
    play(s)
    wait_kept(s, first, 'the first build kept')
    old, new = new_build(s.site)
    second = hashed_files(s.site)
    reload(s)
    play(s)
    shown = s.js('document.body.dataset.data')
    if shown != new:
        raise Failure('after the update the page runs %s, not the new build\'s %s' % (shown, new))
    caches = wait_kept(s, second, 'the new build kept, the first one dropped')
    held = list(caches.values())[0]
    if old in held:
        raise Failure('the first build\'s data %s is still kept' % old)
    log('  the reload ran the new build (%s); the cache holds its %d files, not %s'
        % (new, len(held) - 1, old))


def earlier_page(s):
    first = hashed_files(s.site)
    old_html = open(os.path.join(s.site, 'index.html'), encoding='utf-8').read()
    s.open(s.url)
    play(s)
    wait_kept(s, first, 'the first build kept')
    old, _ = new_build(s.site)
    reload(s)
    s.wait_gate()
    wait_kept(s, hashed_files(s.site), 'the new build kept, the first one dropped')
    # The browser's own cache no longer holds the first build's files either (6 MB of data do not
    # stay there long); the worker's cache is left as it is.
    s.call('Network.clearBrowserCache')
    s.serve_page_once(old_html)
    reload(s)
    text = s.message(kind='news')
    if 'new version' not in text.lower():
        raise Failure('the earlier page says %r, not that a new version is out' % text)
    if s.js('document.body.dataset.data') != old:
        raise Failure('the page shown is not the earlier one')
    if not s.js('!!navigator.serviceWorker.controller'):
        raise Failure('no worker controls the earlier page')
    # The browser logs the server's 404 for the file that is gone; that one is expected.
    s.drain()
    s.console_errors = [e for e in s.console_errors if 'status of 404' not in e]
    log('  the earlier page, its files no longer kept: ' + text.replace('\n', ' / '))


def refused(s):
    s.open(s.url, before='ServiceWorkerContainer.prototype.register = function () {'
                         '  return Promise.reject(new DOMException("refused", "SecurityError")); };')
    play(s)
    if s.js('!!navigator.serviceWorker.controller'):
        raise Failure('a worker controls the page though it was refused')
    log('  refused a worker, the page plays as without one')


def main():
    browser.require(DIST)
    if not os.path.isfile(os.path.join(DIST, WORKER)):
        print('FAIL: the site has no %s' % WORKER)
        return 1
    cases = [('installable', installable), ('offline after one visit', offline),
             ('an update replaces the kept build', update),
             ('an earlier page after an update', earlier_page), ('a worker refused', refused)]
    return browser.run_cases(DIST, cases, 'installable, plays offline after one visit, an update '
                             'replaces the kept build, and plays without a worker', log, sys.argv[1:])


if __name__ == '__main__':
    sys.exit(main())
