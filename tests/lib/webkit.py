"""Debian's WebKitGTK driven through WebKitWebDriver (W3C WebDriver over HTTP), on the tests' own
display, over the static server every session has (session.py). Everything started here is ended by
close() (also on an exception, as a context manager).

    with webkit.Session(site_dir, subpath='games/pulsewake/') as w:
        w.open(w.url)
        w.js('document.title')      # an expression's value (a promise is awaited)
        w.shot()                    # the canvas as the game's 640x480 (width, height, rgb bytes)
        w.screen_shot()             # the canvas as the page shows it, from a screenshot
        w.press(x, y)               # game pixels: move, press, ~0.3 s, release
"""
import base64
import json
import os
import shutil
import subprocess
import urllib.error
import urllib.request

import session
from session import Failure, skip_or_fail
from browser import decode_png

DRIVER = '/usr/bin/WebKitWebDriver'
# Debian ships WebKitGTK's small browser, the one its driver automates, beside the library.
BROWSERS = ('/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
            '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser',
            '/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser')


def find_browser():
    return next((b for b in BROWSERS if os.access(b, os.X_OK)), None)


def require(site_dir):
    if not os.access(DRIVER, os.X_OK):
        skip_or_fail('WebKitWebDriver is not installed (Debian package webkit2gtk-driver)')
    if not find_browser():
        skip_or_fail('no WebKitGTK MiniBrowser (Debian package libwebkit2gtk-4.1-0)')
    if not shutil.which('Xvfb'):
        skip_or_fail('Xvfb is not installed (Debian package xvfb)')
    session.require_site(site_dir, over_websocket=False)


class Session(session.Session):
    """A static server over `site_dir` at `subpath`, a test display and one WebKitGTK window."""

    NAME = 'webkit'
    POLL = 0.2
    GATE_WAIT = 90
    # The game reads the button once a pass: held for several (WebKit on a busy machine runs
    # them late).
    HOLD = 0.3

    def __init__(self, site_dir, subpath='games/pulsewake/', window=(1024, 768), screen=(1920, 1200),
                 log=print):
        super().__init__(site_dir, subpath=subpath, window=window, log=log, screen=screen)

    def _start_browser(self, window, screen):
        self.driver = self.session = None
        env = dict(os.environ, DISPLAY=self._start_display(*screen))
        # Bubblewrap cannot make its sandbox inside a container; the pages it opens are our own.
        env['WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS'] = '1'
        env.pop('WAYLAND_DISPLAY', None)
        port = session.free_port()
        self.driver = subprocess.Popen([DRIVER, '--port=%d' % port], env=env,
                                       stdout=open(os.path.join(self.tmp, 'driver.out'), 'w'),
                                       stderr=subprocess.STDOUT)
        self.base = 'http://127.0.0.1:%d' % port
        self.wait_for('WebKitWebDriver listening', 30, self._driver_ready)
        caps = {'capabilities': {'alwaysMatch': {
            'browserName': 'MiniBrowser',
            'webkitgtk:browserOptions': {'binary': find_browser(), 'args': ['--automation']}}}}
        value = self._request('POST', '/session', caps)
        self.session = value['sessionId']
        self.capabilities = value.get('capabilities', {})
        self.set_window(*window)

    def _driver_ready(self):
        if self.driver.poll() is not None:
            raise Failure('WebKitWebDriver ended: %s' % self.driver_log())
        try:
            return self._request('GET', '/status', None).get('ready', True) is not None
        except (urllib.error.URLError, ConnectionError):
            return False

    def driver_log(self):
        try:
            with open(os.path.join(self.tmp, 'driver.out')) as f:
                return f.read()[-2000:]
        except OSError:
            return ''

    def _end_browser(self):
        # The session first: the driver closes its browser with it.
        if getattr(self, 'session', None) is not None:
            try:
                self._request('DELETE', '/session/' + self.session, None, timeout=20)
            except Exception:
                pass
            self.session = None
        session.stop(getattr(self, 'driver', None))

    # --- protocol ----------------------------------------------------------------------------
    def _request(self, method, path, body, timeout=120):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={'Content-Type': 'application/json'})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                reply = json.loads(response.read() or b'{}')
        except urllib.error.HTTPError as e:
            try:
                error = json.loads(e.read()).get('value', {})
            except ValueError:
                error = {}
            raise Failure('%s %s: %s: %s' % (method, path, error.get('error', e.code),
                                              error.get('message', '')))
        return reply.get('value')

    def call(self, method, path, body=None):
        return self._request(method, '/session/%s%s' % (self.session, path),
                             {} if body is None and method == 'POST' else body)

    def js(self, expression):
        """The value of a page expression; a promise is awaited."""
        return self.call('POST', '/execute/sync', {'script': 'return (%s);' % expression, 'args': []})

    def run(self, script):
        """Runs statements in the page; their `return` is the value."""
        return self.call('POST', '/execute/sync', {'script': script, 'args': []})

    def open(self, url):
        self.call('POST', '/url', {'url': url})

    def set_window(self, width, height):
        self.call('POST', '/window/rect', {'width': width, 'height': height, 'x': 0, 'y': 0})

    # --- the canvas ----------------------------------------------------------------------------
    def shot(self):
        """The canvas' own pixels as the game's 640x480 (each game pixel read at its centre, as
        browser.scale_to_game does), read through its 2D context: a screenshot decoded in Python
        takes seconds, longer than a countdown lasts."""
        data = self.js('(function(){var c=document.getElementById("canvas"), W=c.width, H=c.height, o=new Uint8Array(640*480*3);'
                       'var p=c.getContext("2d").getImageData(0,0,W,H).data;'
                       'for (var y=0;y<480;y++){var r=Math.min(H-1,Math.floor((y+0.5)*H/480))*W;'
                       'for (var x=0;x<640;x++){var i=(r+Math.min(W-1,Math.floor((x+0.5)*W/640)))*4,'
                       'j=(y*640+x)*3;o[j]=p[i];o[j+1]=p[i+1];o[j+2]=p[i+2];}}'
                       'var s="";for (var k=0;k<o.length;k+=8192)'
                       's+=String.fromCharCode.apply(null,o.subarray(k,k+8192));return btoa(s);})()')
        return 640, 480, base64.b64decode(data)

    def screen_shot(self):
        """The canvas as the page shows it, cut from a screenshot of the page (WebKitGTK's element
        screenshot lands off the element), in device pixels."""
        x, y, w, h, ratio = self.js('(function(){var r=document.getElementById("canvas")'
                                    '.getBoundingClientRect();return [r.left, r.top, r.width, '
                                    'r.height, devicePixelRatio];})()')
        page_w, page_h, px = decode_png(base64.b64decode(self.call('GET', '/screenshot')))
        x0, y0 = int(round(x * ratio)), int(round(y * ratio))
        cw, ch = min(int(round(w * ratio)), page_w - x0), min(int(round(h * ratio)), page_h - y0)
        if cw <= 0 or ch <= 0:
            raise Failure('the canvas is not on the page (%g, %g, %g, %g)' % (x, y, w, h))
        rows = [px[((y0 + r) * page_w + x0) * 3:((y0 + r) * page_w + x0 + cw) * 3] for r in range(ch)]
        return cw, ch, b''.join(rows)

    def _pointer(self, steps):
        self.call('POST', '/actions', {'actions': [{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': steps}]})

    def move_page(self, x, y):
        self._pointer([{'type': 'pointerMove', 'x': int(x), 'y': int(y), 'origin': 'viewport',
                        'duration': 0}])

    def click_page(self, x, y, hold=0.1):
        self._pointer([{'type': 'pointerMove', 'x': int(x), 'y': int(y), 'origin': 'viewport',
                        'duration': 0},
                       {'type': 'pointerDown', 'button': 0},
                       {'type': 'pause', 'duration': int(hold * 1000)},
                       {'type': 'pointerUp', 'button': 0}])
        self.call('DELETE', '/actions')
