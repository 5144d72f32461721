#!/usr/bin/python3
"""The page as players keep it, in Debian's headless Chromium through DevTools.

Against copies of the built site (dist/web or PULSEWAKE_WEB_DIST), served from a sub-path:
  - installable: Chromium's own check (Page.getInstallabilityErrors) reports nothing; the manifest
    parses without errors, its icons are PNGs of 192 and 512 px, start_url and scope are the
    site's folder, display is full screen or standalone;
  - offline: after one visit the server is stopped; the folder's address and its index.html (the
    address shared links carry) each reach the gate, the title plays, and the page says it is the
    copy kept on the device;
  - a failing server (one that sends `Cache-Control: no-cache` for the page, as the README asks):
    where it answers 502, 503 or 504, does not answer within a few seconds or drops the connection,
    the kept build plays and says it is the kept copy; its 404 is the site's answer and shows; once
    it answers again, its page shows with no such note;
  - the worker keeps its own build's page only: a page from the server that shares all of its
    build's files but one, or a server's own page, is not kept in its place (offline, the build
    still plays);
  - two copies under two paths of one origin, each of another build, keep their own files side by
    side, and each plays offline;
  - an update: a second build put in the first one's place; an online reload runs the new build,
    and once it is kept the first build's files are gone from the cache (only the new build's are
    there);
  - an earlier page after an update: the page of the first build, as a tab left open over the
    update loads it, asks for its files from the new build's worker, which no longer keeps them
    (nor does the browser's own cache); it says a new version is out (as news, never that a file
    is damaged or missing); also at an address with a double slash (http://host//games/...), whose
    path alone would name another host;
  - a browser that refuses the worker: the page plays as without one, with no error.
The console must show no error.
"""
import hashlib
import json
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import faults  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402

WORKER = 'service-worker.js'
HASHED = re.compile(r'^[a-z]+\.[0-9a-f]{10}\.[a-z]+$')


def hashed_files(site):
    return sorted(n for n in os.listdir(site) if HASHED.match(n))


def play(s):
    """The gate, then the title after a click on it."""
    s.wait_gate()
    x, y, w, h = s.canvas_origin()
    s.click_page(x + w / 2, y + h / 2)
    s.wait_for('the title', 180, lambda: screens.is_title(s.shot()), every=0.3)


def visit(s, url):
    """Opens url and waits until its page has replaced the one before."""
    s.js('window.__before_visit = true')
    error = s.call('Page.navigate', url=url).get('errorText')
    if error:
        raise Failure('%s did not load: %s' % (url, error))
    s.wait_for('the page at ' + url, 30, lambda: s.js('!window.__before_visit && '
                                                      'document.readyState !== "loading"'))


KEPT_NOTE = '(function(){var e=document.getElementById("kept");return e && !e.hidden ? e.textContent : "";})()'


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
        try:
            with open(os.path.join(DIST, icon['src']), 'rb') as f:
                w, h, _ = browser.decode_png(f.read())
        except Failure as e:
            raise Failure('the icon %s: %s' % (icon['src'], e))
        if icon.get('sizes') != '%dx%d' % (w, h):
            raise Failure('the icon %s is %dx%d, not its size %s' % (icon['src'], w, h, icon.get('sizes')))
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
    # Served as the README asks: the page is never taken from the browser's own cache unasked.
    faults.serve(s)
    s.open(s.url)
    play(s)
    wait_kept(s, hashed_files(DIST), 'the first visit kept')
    # The network gone: nothing answers at the site's address any more.
    s.server.terminate()
    s.server.wait(10)
    # The folder's address, its index.html (what shared links carry), and that with the browser
    # knowing it is offline.
    for address, browser_offline, words in (('', False, 'The server did not answer'),
                                            ('index.html', False, 'The server did not answer'),
                                            ('index.html', True, 'You are offline')):
        if browser_offline:
            s.call('Network.enable')
            s.call('Network.emulateNetworkConditions', offline=True, latency=0, downloadThroughput=-1,
                   uploadThroughput=-1)
        visit(s, s.url + address)
        play(s)
        note = s.js(KEPT_NOTE)
        if words not in note or 'kept' not in note:
            raise Failure('offline at ./%s the page says %r, not that it is the kept copy' % (address, note))
        log('  offline, ./%s reached the gate and the title plays: %s' % (address, note))


# How the server fails, and what shows: the kept build with the note's words, or (None) the
# server's own answer.
FAILURES = [('503', 'did not answer'), ('502', 'did not answer'), ('504', 'did not answer'),
            ('hang', 'did not answer'), ('drop', 'did not answer'), ('404', None), ('ok', '')]


def failing_server(s):
    fail = faults.serve(s)
    s.open(s.url)
    s.wait_gate()
    wait_kept(s, hashed_files(s.site), 'the first visit kept')
    data = s.js('document.body.dataset.data')
    # The address shared links carry.
    page = s.url + 'index.html'
    for what, words in FAILURES:
        fail(what)
        began = time.time()
        visit(s, page)
        if words is None:
            title = s.wait_for('the server\'s own page', 30, lambda: s.js('document.title'))
            if title != what or s.js('!!document.getElementById("canvas")'):
                raise Failure('the server answered %s, but the page shows %r' % (what, title))
            log('  %s: the server\'s own page shows' % what)
            continue
        s.wait_gate(what='the gate, the server answering %s' % what)
        shown = s.js('document.body.dataset.data')
        note = s.js(KEPT_NOTE)
        log('  %s: the gate after %.1f s, the note %r' % (what, time.time() - began, note))
        if shown != data:
            raise Failure('the server answering %s, the page runs %s, not the kept %s' % (what, shown, data))
        if words and (words not in note or 'kept' not in note):
            raise Failure('the server answering %s, the page says %r, not that it is the kept copy'
                          % (what, note))
        if not words and note:
            raise Failure('the server answering again, the page still says %r' % note)
    # The browser logs the server's 404 for the page; that one is expected.
    s.drain()
    s.console_errors = [e for e in s.console_errors if 'status of 404' not in e]


CACHED_PAGE = """(async function () {
  var kept = await caches.match(location.href.split('#')[0].replace(/index\\.html$/, ''));
  return kept ? await kept.text() : '';
})()"""


def other_pages(s):
    s.open(s.url)
    s.wait_gate()
    wait_kept(s, hashed_files(s.site), 'the first visit kept')
    own = open(os.path.join(s.site, 'index.html'), encoding='utf-8').read()
    data = re.search(r'data-data="([^"]+)"', own).group(1)
    # The server's page changed and its worker not yet: every file the same but the data.
    newer = own.replace(data, 'pulsewake.0123456789.data')
    newer = re.sub(r'data-build="[0-9a-f]+"', 'data-build="0123456789"', newer)
    strangers = [('a page of another build, every file but the data the same', newer),
                 ('a server\'s own page', '<!doctype html><title>Sign in</title><body>Sign in first</body>')]
    for what, html in strangers:
        open(os.path.join(s.site, 'index.html'), 'w', encoding='utf-8').write(html)
        # Asked through the worker, which keeps its own build's page from the network.
        if s.js('fetch(location.href.split("#")[0], {cache: "no-cache"}).then(function (r) { return r.status; })') != 200:
            raise Failure('the page was not served')
        time.sleep(1.5)
        kept_page = s.js(CACHED_PAGE)
        if kept_page != own:
            raise Failure('the worker kept %s in place of its own page: %r' % (what, kept_page[:200]))
        log('  not kept: ' + what)
    s.server.terminate()
    s.server.wait(10)
    visit(s, s.url)
    play(s)
    if s.js('document.body.dataset.data') != data:
        raise Failure('offline, the page is not the kept build\'s')
    log('  offline, the kept build plays')


def copy_caches(s, bases):
    """{site folder: the names its caches hold} for each base address, or None where the origin's
    caches are not one for each."""
    out = {}
    for key, urls in json.loads(s.js(CACHES)).items():
        base = next((b for b in bases if urls and all(u.startswith(b) for u in urls)), None)
        if base is None or base in out:
            return None
        out[base] = sorted(u[len(base):] for u in urls)
    return out


def two_copies(s):
    other = os.path.join(os.path.dirname(s.site.rstrip('/')), 'other')
    shutil.copytree(s.site, other)
    new_build(other)
    bases = [s.url, s.url.replace('/pulsewake/', '/other/')]
    want = {s.url: sorted([''] + hashed_files(s.site)), bases[1]: sorted([''] + hashed_files(other))}
    for base in bases:
        s.open(base)
        s.wait_gate()
        s.wait_for('the copy at %s kept' % base, 60,
                   lambda: (copy_caches(s, bases) or {}).get(base) == want[base], every=0.5)
    try:
        s.wait_for('both copies kept side by side', 10, lambda: copy_caches(s, bases) == want, every=0.5)
    except Failure:
        raise Failure('the caches hold %r; wanted %r' % (json.loads(s.js(CACHES)), want))
    log('  two copies kept side by side: %s' % ', '.join(sorted(json.loads(s.js(CACHES)))))
    s.server.terminate()
    s.server.wait(10)
    for base, site in zip(bases, (s.site, other)):
        visit(s, base)
        play(s)
        html = open(os.path.join(site, 'index.html'), encoding='utf-8').read()
        if s.js('document.body.dataset.data') != re.search(r'data-data="([^"]+)"', html).group(1):
            raise Failure('offline, %s runs another copy\'s build' % base)
        log('  offline, %s plays its own build' % base)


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
    open(worker, 'w', encoding='utf-8').write(text.replace(old, name))
    # The build's id is the page's alone: the page hands it to the worker in its address.
    build = re.search(r'data-build="([0-9a-f]+)"', html)
    if not build:
        raise Failure('no build id in the page')
    html = html.replace(build.group(0), 'data-build="%s"' % digest[:10])
    open(page, 'w', encoding='utf-8').write(html)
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


def earlier_page(s, double_slash=False):
    if double_slash:
        s.url = s.url.replace('/games/', '//games/', 1)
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


def test():
    browser.require(DIST)
    if not os.path.isfile(os.path.join(DIST, WORKER)):
        raise Failure('the site has no %s' % WORKER)
    cases = [('installable', installable), ('offline after one visit', offline),
             ('a failing server', failing_server), ('other pages not kept', other_pages),
             ('two copies on one origin', two_copies),
             ('an update replaces the kept build', update),
             ('an earlier page after an update', earlier_page),
             ('an earlier page at a double slash', lambda s: earlier_page(s, double_slash=True)),
             ('a worker refused', refused)]
    return browser.run_cases(DIST, cases, sys.argv[1:])


if __name__ == '__main__':
    session.main(test, 'installable, plays offline after one visit and from a failing server, keeps its '
                 'own pages, copies side by side, an update replaces the kept build, and plays without '
                 'a worker', sys.argv[1:])
