"""Debian's Chromium, headless, driven through the DevTools protocol; a static server for the site.

Run with Debian's /usr/bin/python3 (python3-websocket). Everything started here is ended by
Session.close() (also on an exception, as a context manager).

    with browser.Session(site_dir, subpath='games/pulsewake/') as s:
        s.open(s.url)            # the site, from a sub-path of a plain static server
        s.shot()                 # the canvas as (width, height, rgb bytes)
        s.press(x, y)            # canvas pixels: move, press, ~0.1 s, release
"""
import base64
import io
import json
import os
import subprocess
import sys
import time
import urllib.request

import session
from session import SKIP, Failure, Image, skip_or_fail, wait_until, websocket  # noqa: F401  (the tests' names)


def find_chromium():
    return session.find_program('chromium', 'chromium-browser')


def require(site_dir):
    session.require_site(site_dir)
    if not find_chromium():
        skip_or_fail('chromium is not installed')


def decode_png(data):
    """(width, height, RGB bytes) of a PNG, as a browser's screenshot comes; alpha is dropped."""
    try:
        with Image.open(io.BytesIO(data), formats=['PNG']) as picture:
            rgb = picture.convert('RGB')
    except OSError as e:
        raise Failure('not a PNG: %s' % e)
    return rgb.width, rgb.height, rgb.tobytes()


def scale_to_game(shot):
    """A picture of the canvas at whatever size the page gave it, as the game's 640x480 pixels: each
    game pixel read at its centre, where the scaling shows it unmixed with its neighbours."""
    w, h, px = shot
    if (w, h) == (640, 480):
        return shot
    cols = [min(w - 1, int((gx + 0.5) * w / 640)) * 3 for gx in range(640)]
    out = bytearray(640 * 480 * 3)
    for gy in range(480):
        row = min(h - 1, int((gy + 0.5) * h / 480)) * w * 3
        line = bytearray(640 * 3)
        for gx, c in enumerate(cols):
            line[gx * 3:gx * 3 + 3] = px[row + c:row + c + 3]
        out[gy * 640 * 3:(gy + 1) * 640 * 3] = line
    return 640, 480, bytes(out)


def count(shot, rect, expr):
    """Pixels in rect (x, y, w, h) for which expr over r, g, b holds (as the native tests count)."""
    w, h, px = shot
    x, y, cw, ch = rect
    x0, x1 = max(0, x), min(w, x + cw)
    test = eval('lambda row: sum(1 for r, g, b in zip(row[0::3], row[1::3], row[2::3]) if ' + expr + ')')
    n = 0
    for yy in range(max(0, y), min(h, y + ch)):
        if x1 > x0:
            n += test(px[(yy * w + x0) * 3:(yy * w + x1) * 3])
    return n


def write_png(shot, path):
    w, h, px = shot
    Image.frombytes('RGB', (w, h), px).save(path)


class Session(session.Session):
    """A static server over `site_dir` at `subpath`, and one headless Chromium page."""

    NAME = 'web'

    def _start_browser(self, window):
        self.chrome = None
        self.events = []
        self.on_event = None  # called with every event as it arrives (to answer Fetch.requestPaused)
        profile = os.path.join(self.tmp, 'profile')
        self.chrome = subprocess.Popen(
            [find_chromium(), '--headless=new', '--no-sandbox', '--disable-gpu',
             '--remote-debugging-port=0', '--user-data-dir=' + profile,
             '--window-size=%d,%d' % window, '--no-first-run', '--no-default-browser-check',
             '--disable-background-networking', '--disable-component-update', 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, 'chrome.err'), 'w'))
        port_file = os.path.join(profile, 'DevToolsActivePort')
        end = time.time() + 30
        while not (os.path.exists(port_file) and open(port_file).read().count('\n') >= 1):
            if time.time() > end or self.chrome.poll() is not None:
                raise Failure('chromium did not start its DevTools endpoint')
            time.sleep(0.1)
        devtools = int(open(port_file).read().split('\n')[0])
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/list' % devtools))
        page = next(t for t in targets if t.get('type') == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=60,
                                              suppress_origin=True)
        for domain in ('Page', 'Runtime', 'Log'):
            self.call(domain + '.enable')

    def _end_browser(self):
        session.stop(getattr(self, 'chrome', None))

    # --- protocol ----------------------------------------------------------------------------
    def _reply_error(self, message):
        return message.get('error')

    def _note(self, message):
        if self.on_event is not None:
            self.on_event(message)
        method = message.get('method')
        params = message.get('params', {})
        if method == 'Runtime.consoleAPICalled' and params.get('type') == 'error':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in params['args'])
            self.console_errors.append(text)
        elif method == 'Runtime.exceptionThrown':
            d = params['exceptionDetails']
            self.console_errors.append('exception: ' + d.get('exception', {}).get('description', d.get('text', '')))
        elif method == 'Log.entryAdded' and params['entry'].get('level') == 'error':
            self.console_errors.append('log: ' + params['entry'].get('text', ''))
        self.events.append(message)

    def js(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=True)
        if 'exceptionDetails' in result:
            raise Failure('page script failed: %s' % result['exceptionDetails'].get('text'))
        return result['result'].get('value')

    def open(self, url, before=None):
        """Loads url; `before` is a script run in the page before any of its own."""
        if before:
            self.call('Page.addScriptToEvaluateOnNewDocument', source=before)
        self.call('Page.navigate', url=url)

    def pixel_ratio(self, width, height, ratio):
        """The page at width x height CSS px and `ratio` device px per CSS px. Changing only the
        ratio changes devicePixelRatio and the page's resolution media queries but no resize event
        comes, so only a page that watches the ratio itself follows."""
        self.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=ratio, mobile=False)
        # Chromium's emulated scale alone leaves the media queries as they were evaluated (their
        # change events never come, unlike on a real monitor's change); emulating the media type
        # the page already has makes it evaluate them again, and changes nothing else.
        self.call('Emulation.setEmulatedMedia', media='screen')
        self.call('Emulation.setEmulatedMedia', media='')

    # --- the page's own words -------------------------------------------------------------------
    def message(self, seconds=30, kind='error'):
        """The page's message once it shows as `kind` ('error', or 'news' for good news, which must
        not show in the error colour)."""
        text = self.wait_for('a message on the page shown as %s' % kind, seconds, lambda: self.js(
            '(function(){var e=document.getElementById("status");'
            'return e && e.className===%s && !document.getElementById("cover").hidden'
            ' ? e.textContent : "";})()' % json.dumps(kind)))
        if kind != 'error':
            colours = self.js('(function(){var e=document.getElementById("status"), c=e.className;'
                              'var shown=getComputedStyle(e).color; e.className="error";'
                              'var error=getComputedStyle(e).color; e.className=c; return [shown, error];})()')
            if colours[0] == colours[1]:
                raise Failure('%r shows in the error colour %s' % (text, colours[1]))
        return text

    def call_in(self, session_id, method, **params):
        """call() in a target attached in flat mode (a service worker), by its session id."""
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({'id': my_id, 'sessionId': session_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == my_id:
                if message.get('error'):
                    raise Failure('%s: %s' % (method, message['error']))
                return message.get('result', {})
            self._note(message)

    def serve_page_once(self, html):
        """The next load of the page's own address gets `html`, as a browser that kept an earlier
        build's page shows it; everything after that (the page's own requests) goes to the server.
        Where the site's worker controls the page it asks the network for the page itself, so the
        answer is given in the worker's requests."""
        session_id = None
        if self.js('!!(navigator.serviceWorker && navigator.serviceWorker.controller)'):
            workers = [t for t in self.call('Target.getTargets')['targetInfos']
                       if t['type'] == 'service_worker' and t['url'].startswith(self.url)]
            if len(workers) != 1:
                raise Failure('a worker controls the page, but the browser lists %d of the site' % len(workers))
            session_id = self.call('Target.attachToTarget', targetId=workers[0]['targetId'],
                                   flatten=True)['sessionId']
        served = []

        def send(method, params):
            self.next_id += 1
            message = {'id': self.next_id, 'method': method, 'params': params}
            if session_id:
                message['sessionId'] = session_id
            self.ws.send(json.dumps(message))

        def answer(message):
            if (message.get('method') != 'Fetch.requestPaused' or served
                    or message.get('sessionId') != session_id):
                return
            served.append(True)
            send('Fetch.fulfillRequest', {'requestId': message['params']['requestId'], 'responseCode': 200,
                                          'responseHeaders': [{'name': 'Content-Type',
                                                               'value': 'text/html; charset=utf-8'}],
                                          'body': base64.b64encode(html.encode()).decode()})
            send('Fetch.disable', {})
        self.on_event = answer
        if session_id:
            self.call_in(session_id, 'Fetch.enable', patterns=[{'urlPattern': self.url}])
        else:
            self.call('Fetch.enable', patterns=[{'urlPattern': self.url, 'resourceType': 'Document'}])

    # --- the canvas ----------------------------------------------------------------------------
    def shot(self, clip_canvas=True, as_game=True):
        """The canvas (width, height, RGB bytes): as the game's 640x480 pixels, or as shown in
        device pixels (as_game=False); or the whole page."""
        params = {'format': 'png'}
        if clip_canvas:
            x, y, w, h = self.canvas_origin()
            params['clip'] = {'x': x, 'y': y, 'width': w, 'height': h, 'scale': 1}
            params['captureBeyondViewport'] = False
        data = base64.b64decode(self.call('Page.captureScreenshot', **params)['data'])
        shot = decode_png(data)
        return scale_to_game(shot) if clip_canvas and as_game else shot

    def page_png(self, path):
        data = base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        with open(path, 'wb') as f:
            f.write(data)

    # --- the pointer, at page coordinates (press and move take the game's pixels) -------------
    def move_page(self, x, y):
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)

    def click_page(self, x, y, hold=0.1):
        """A click on the page itself (not through the canvas' origin)."""
        self.move_page(x, y)
        self.call('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y, button='left',
                  buttons=1, clickCount=1)
        time.sleep(hold)
        self.call('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y, button='left',
                  buttons=0, clickCount=1)


def run_cases(site_dir, cases, only=()):
    """Runs each case, (name, test) or (name, window, test), in a fresh Chromium session on the
    site; a case fails on its Failure or on an error on the console. `only` names the cases to run
    (the test's command line). Returns the names of the cases that failed, for session.main()."""
    cases = [(c[0], None, c[1]) if len(c) == 2 else c for c in cases]
    unknown = set(only) - set(name for name, _, _ in cases)
    if unknown:
        print('FAIL: no such case: %s (the cases: %s)'
              % (', '.join(sorted(unknown)), ', '.join(name for name, _, _ in cases)))
        sys.exit(2)

    def run(window, test):
        with Session(site_dir, **({'window': window} if window else {})) as s:
            test(s)
            s.check_console()
    failed = []
    for name, window, test in cases:
        if not only or name in only:
            session.case(name, lambda: run(window, test), failed)
    return failed
