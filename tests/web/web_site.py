#!/usr/bin/python3
"""The site as it is deployed and updated, and as a portal takes it.

  - Every file of the site but index.html and service-worker.js (and the licence texts, which the
    page never loads) is named by its contents: name.<first 10 hex of its SHA-256>.ext; index.html
    and the manifest it links refer to exactly those files, nothing else, and the worker keeps
    exactly those.
  - Loading runs side by side: with the network throttled (9 Mbit/s, 40 ms) the wasm is asked for
    before the data has finished arriving, and the page gets to the gate. (How long it takes is
    measured in bench/web_load.py, not asserted here.)
  - dist/Pulsewake-<version>-web.zip has index.html at its root and, unpacked under a nested path
    and served, plays: the gate, then the title.
  - The build's id is in index.html alone (the worker has it from the page, in its address).
"""
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, ROOT, log  # noqa: E402

HASHED = re.compile(r'^[a-z]+\.([0-9a-f]{10})\.[a-z]+$')


def hashed_names():
    files = set()
    for name in os.listdir(DIST):
        path = os.path.join(DIST, name)
        # The install's list of what it wrote is read by the next install alone.
        if name in ('index.html', 'licenses', 'service-worker.js', '.pulsewake-site-files'):
            continue
        m = HASHED.match(name)
        if not m:
            raise Failure('%s is not named by its contents' % name)
        if hashlib.sha256(open(path, 'rb').read()).hexdigest()[:10] != m.group(1):
            raise Failure('%s does not hold what its name says' % name)
        files.add(name)
    html = open(os.path.join(DIST, 'index.html'), encoding='utf-8').read()
    named = set(re.findall(r'(?:href|src|content|data-[a-z]+)="([^"]+\.[a-z]+)"', html))
    manifests = [n for n in named if n.endswith('.webmanifest')]
    if len(manifests) != 1 or not re.search(r'<link rel="manifest" href="%s">' % re.escape(manifests[0]), html):
        raise Failure('index.html links no manifest of the site: %r' % manifests)
    manifest = json.load(open(os.path.join(DIST, manifests[0]), encoding='utf-8'))
    named |= set(icon['src'] for icon in manifest.get('icons', []))
    if named != files:
        raise Failure('index.html and its manifest name %s; the site has %s' % (sorted(named), sorted(files)))
    worker = open(os.path.join(DIST, 'service-worker.js'), encoding='utf-8').read()
    kept = set(re.findall(r"'([a-z]+\.[0-9a-f]{10}\.[a-z]+)'", worker))
    if kept != files:
        raise Failure('the worker keeps %s; the site has %s' % (sorted(kept), sorted(files)))
    # The build's id is written once, into the page, which hands it to the worker in its address.
    build = re.findall(r' data-build="([0-9a-f]{10})"', html)
    if len(build) != 1:
        raise Failure('index.html carries the build ids %r, not one' % build)
    if build[0] in worker:
        raise Failure('the worker names the build id %s itself' % build[0])
    for kind in ('js', 'wasm', 'data'):
        if not any(n.startswith('pulsewake.') and n.endswith('.' + kind) for n in files):
            raise Failure('no pulsewake.<hash>.%s in the site' % kind)
    log('  %s' % ', '.join(sorted(files)))


def parallel(s):
    requests = {}

    def watch(message):
        method, params = message.get('method'), message.get('params', {})
        if method == 'Network.requestWillBeSent':
            requests[params['requestId']] = {'url': params['request']['url'], 'sent': params['timestamp']}
        elif method == 'Network.loadingFinished' and params['requestId'] in requests:
            requests[params['requestId']]['done'] = params['timestamp']
    s.on_event = watch
    s.call('Network.enable')
    s.call('Network.emulateNetworkConditions', offline=False, latency=40,
           downloadThroughput=9e6 / 8, uploadThroughput=9e6 / 8)
    s.open(s.url)
    s.wait_gate(120, 'the gate, throttled')
    s.drain()
    by_kind = {}
    for r in requests.values():
        for kind in ('wasm', 'data'):
            if r['url'].endswith('.' + kind):
                by_kind[kind] = r
    if set(by_kind) != {'wasm', 'data'} or 'done' not in by_kind['data']:
        raise Failure('the network log lacks the wasm or the data: %r' % requests)
    ahead = by_kind['data']['done'] - by_kind['wasm']['sent']
    if ahead <= 0:
        raise Failure('the wasm was asked for only after the data had arrived')
    log('  the wasm was asked for %.2f s before the data finished' % ahead)


def portal_zip(tmp):
    version = re.search(r'project\(pulsewake VERSION ([0-9.]+)',
                        open(os.path.join(ROOT, 'CMakeLists.txt')).read()).group(1)
    path = os.path.join(os.path.dirname(DIST), 'Pulsewake-%s-web.zip' % version)
    if not os.path.isfile(path):
        raise Failure('no %s (bash tools/build-web.sh)' % path)
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if 'index.html' not in names:
            raise Failure('the zip has no index.html at its root: %r' % names[:5])
        if '.pulsewake-site-files' in names:
            raise Failure("the zip carries the install's own list of what it wrote")
        unpacked = os.path.join(tmp, 'zip')
        z.extractall(unpacked)
    with browser.Session(unpacked, subpath='portal/games/2026/pulsewake/') as s:
        s.open(s.url)
        s.wait_gate(what='the gate')
        s.js('document.getElementById("start").click()')
        s.wait_for('the title', 30, lambda: screens.is_title(s.shot()))
        s.drain()
        if s.console_errors:
            raise Failure('the console shows errors: %r' % s.console_errors)
    log('  %s (%d files) plays from %s' % (os.path.basename(path), len(names), 'portal/games/2026/pulsewake/'))


def test():
    browser.require(DIST)
    tmp = tempfile.mkdtemp(prefix='pulsewake-web-site-')
    failures = []
    try:
        session.case('names by contents', hashed_names, failures)
        session.case('loading side by side', lambda: browser_case(parallel), failures)
        session.case('portal zip', lambda: portal_zip(tmp), failures)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return failures


def browser_case(check):
    with browser.Session(DIST) as s:
        check(s)


if __name__ == '__main__':
    session.main(test, 'files named by contents, loaded side by side; the portal zip plays')
