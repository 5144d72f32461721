"""Debian's Firefox ESR driven through WebDriver BiDi (which it speaks natively), headless or on its
own Xvfb display, over the same kind of static server as browser.py.

    with firefox.Session(site_dir, webgl=True) as f:   # webgl: in Xvfb, WebGL forced on over Mesa
        f.open(f.url)
        f.js('1 + 1')
        f.press(x, y)            # canvas pixels (of the 640x480 picture): move, press, release
        f.shot()                 # the canvas as (width, height, rgb bytes) at 640x480

Everything started here is ended by close() (also on an exception, as a context manager).
"""
import base64
import json
import os
import random
import shutil
import socket
import subprocess
import tempfile
import time

import browser
from browser import Failure, decode_png

try:
    import websocket  # python3-websocket
except ImportError:
    websocket = None


def find_firefox():
    for name in ('firefox-esr', 'firefox'):
        path = shutil.which(name)
        if path:
            return path
    return None


def require(site_dir, webgl):
    if websocket is None:
        browser.skip_or_fail('python3-websocket is not installed (run with /usr/bin/python3)')
    if not find_firefox():
        browser.skip_or_fail('firefox-esr is not installed')
    if webgl and not shutil.which('Xvfb'):
        browser.skip_or_fail('Xvfb is not installed (package xvfb)')
    if not os.path.isfile(os.path.join(site_dir, 'index.html')):
        browser.skip_or_fail('no browser build in %s (bash tools/build-web.sh)' % site_dir)


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


PREFS = {
    'remote.active-protocols': 1,  # BiDi only
    'browser.shell.checkDefaultBrowser': False,
    'browser.aboutwelcome.enabled': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'datareporting.policy.dataSubmissionEnabled': False,
    'toolkit.telemetry.reportingpolicy.firstRun': False,
    'app.update.disabledForTesting': True,
    'browser.sessionstore.resume_from_crash': False,
    'media.autoplay.default': 0,
}


class Session:
    def __init__(self, site_dir, webgl=False, window=(1024, 768), subpath='games/pulsewake/',
                 log=print):
        self.log = log
        self.tmp = tempfile.mkdtemp(prefix='pulsewake-firefox-')
        self.server = self.firefox = self.xvfb = self.ws = None
        self.next_id = 0
        self.console_errors = []
        self.console = []
        try:
            self._start(site_dir, webgl, window, subpath)
        except BaseException:
            self.close()
            raise

    def _start(self, site_dir, webgl, window, subpath):
        root = os.path.join(self.tmp, 'www')
        site = os.path.join(root, subpath)
        os.makedirs(os.path.dirname(site.rstrip('/')), exist_ok=True)
        shutil.copytree(site_dir, site)
        self.server = subprocess.Popen(
            ['/usr/bin/python3', '-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
            cwd=root, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.server.stdout.readline()
        try:
            port = int(line.split(' port ')[1].split()[0])
        except (IndexError, ValueError):
            raise Failure('the static server did not start: %r' % line)
        self.url = 'http://127.0.0.1:%d/%s' % (port, subpath)

        env = dict(os.environ)
        args = [find_firefox()]
        prefs = dict(PREFS)
        if webgl:
            display = self._start_xvfb(window)
            env['DISPLAY'] = display
            prefs['webgl.force-enabled'] = True
        else:
            env.pop('DISPLAY', None)
            args.append('--headless')
        profile = os.path.join(self.tmp, 'profile')
        os.makedirs(profile)
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            for key, value in prefs.items():
                f.write('user_pref(%s, %s);\n' % (json.dumps(key), json.dumps(value)))
        bidi = free_port()
        args += ['--profile', profile, '--no-remote', '--remote-debugging-port', str(bidi),
                 '--width', str(window[0]), '--height', str(window[1]), 'about:blank']
        env['MOZ_CRASHREPORTER_DISABLE'] = '1'
        self.firefox = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.tmp, 'firefox.err'), 'w'),
                                        start_new_session=True)
        end = time.time() + 60
        while True:
            try:
                # Firefox answers 400 to a handshake that carries an Origin.
                self.ws = websocket.create_connection('ws://127.0.0.1:%d/session' % bidi,
                                                      timeout=60, suppress_origin=True)
                break
            except (OSError, websocket.WebSocketException):
                if time.time() > end or self.firefox.poll() is not None:
                    raise Failure('firefox did not open its WebDriver BiDi endpoint')
                time.sleep(0.3)
        self.call('session.new', capabilities={})
        self.call('session.subscribe', events=['log.entryAdded'])
        tree = self.call('browsingContext.getTree')
        self.context = tree['contexts'][0]['context']
        if webgl:
            # In Xvfb the window opens at Firefox's own size; the viewport is what the page sees.
            self.call('browsingContext.setViewport', context=self.context,
                      viewport={'width': window[0], 'height': window[1]})

    def _start_xvfb(self, window):
        for _ in range(50):
            n = random.randint(100, 900)
            if os.path.exists('/tmp/.X%d-lock' % n) or os.path.exists('/tmp/.X11-unix/X%d' % n):
                continue
            self.xvfb = subprocess.Popen(
                ['Xvfb', ':%d' % n, '-screen', '0', '%dx%dx24' % (window[0] + 200, window[1] + 200),
                 '-nolisten', 'tcp'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = time.time() + 10
            while time.time() < end and self.xvfb.poll() is None:
                if os.path.exists('/tmp/.X11-unix/X%d' % n):
                    return ':%d' % n
                time.sleep(0.1)
            if self.xvfb.poll() is None:
                self.xvfb.kill()
                self.xvfb.wait()
        raise Failure('no Xvfb display could be started')

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.ws is not None:
            try:
                self.call('session.end')
            except Exception:
                pass
            try:
                self.ws.close()
            except Exception:
                pass
        if self.firefox is not None and self.firefox.poll() is None:
            # Firefox runs several processes; they share the session started for it.
            try:
                os.killpg(self.firefox.pid, 15)
                self.firefox.wait(10)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.firefox.pid, 9)
                except ProcessLookupError:
                    pass
                self.firefox.wait()
        for proc in (self.server, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- protocol ----------------------------------------------------------------------------
    def _note(self, message):
        if message.get('method') == 'log.entryAdded':
            entry = message['params']
            text = entry.get('text') or ''
            self.console.append((entry.get('level'), text))
            if entry.get('level') == 'error':
                self.console_errors.append(text)

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({'id': my_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == my_id:
                if message.get('type') == 'error' or 'error' in message and message.get('type') != 'success':
                    raise Failure('%s: %s: %s' % (method, message.get('error'), message.get('message')))
                return message.get('result', {})
            self._note(message)

    def drain(self):
        self.ws.settimeout(0.05)
        try:
            while True:
                self._note(json.loads(self.ws.recv()))
        except Exception:
            pass
        finally:
            self.ws.settimeout(60)

    def js(self, expression):
        result = self.call('script.evaluate', expression=expression, awaitPromise=True,
                           target={'context': self.context}, resultOwnership='none')
        if result.get('type') != 'success':
            raise Failure('page script failed: %s' % result.get('exceptionDetails', {}).get('text'))
        return _value(result['result'])

    def open(self, url):
        self.call('browsingContext.navigate', context=self.context, url=url, wait='complete')

    def wait_for(self, what, seconds, check, every=0.2):
        return browser.wait_until(what, seconds, check, every)

    # --- the canvas (in the 640x480 picture's pixels) -------------------------------------------
    def canvas_rect(self):
        return self.js('(function(){var r=document.getElementById("canvas").getBoundingClientRect();'
                       'return [r.left, r.top, r.width, r.height];})()')

    def shot(self):
        x, y, w, h = self.canvas_rect()
        data = self.call('browsingContext.captureScreenshot', context=self.context,
                         clip={'type': 'box', 'x': x, 'y': y, 'width': w, 'height': h})['data']
        return browser.scale_to_game(decode_png(base64.b64decode(data)))

    def click_page(self, x, y, hold=0.1):
        self.call('input.performActions', context=self.context, actions=[{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerMove', 'x': int(x), 'y': int(y)},
                        {'type': 'pointerDown', 'button': 0},
                        {'type': 'pause', 'duration': int(hold * 1000)},
                        {'type': 'pointerUp', 'button': 0}]}])

    def press(self, gx, gy):
        x, y, w, h = self.canvas_rect()
        self.click_page(x + (gx + 0.5) * w / 640, y + (gy + 0.5) * h / 480)

    def move(self, gx, gy):
        x, y, w, h = self.canvas_rect()
        self.call('input.performActions', context=self.context, actions=[{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerMove', 'x': int(x + (gx + 0.5) * w / 640),
                         'y': int(y + (gy + 0.5) * h / 480)}]}])


def _value(remote):
    kind = remote.get('type')
    if kind in ('undefined', 'null'):
        return None
    if kind == 'array':
        return [_value(v) for v in remote.get('value', [])]
    if kind == 'object':
        return {k if isinstance(k, str) else _value(k): _value(v) for k, v in remote.get('value', [])}
    return remote.get('value')
