"""Debian's Firefox ESR driven through WebDriver BiDi (which it speaks natively), headless or on a
test display of its own, over the static server every session has (session.py).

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
import shutil
import subprocess
import time

import browser
import session
from session import Failure, skip_or_fail, websocket
from browser import decode_png


def find_firefox():
    return session.find_program('firefox-esr', 'firefox')


def require(site_dir, webgl):
    session.require_site(site_dir)
    if not find_firefox():
        skip_or_fail('firefox-esr is not installed')
    if webgl and not shutil.which('Xvfb'):
        skip_or_fail('Xvfb is not installed (package xvfb)')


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


class Session(session.Session):
    NAME = 'firefox'
    POLL = 0.2
    DRAIN_WAIT = 0.05

    def __init__(self, site_dir, webgl=False, window=(1024, 768), subpath='games/pulsewake/',
                 log=print):
        super().__init__(site_dir, subpath=subpath, window=window, log=log, webgl=webgl)

    def _start_browser(self, window, webgl):
        self.firefox = None
        self.console = []
        env = dict(os.environ)
        args = [find_firefox()]
        prefs = dict(PREFS)
        if webgl:
            env['DISPLAY'] = self._start_display(window[0] + 200, window[1] + 200)
            prefs['webgl.force-enabled'] = True
        else:
            env.pop('DISPLAY', None)
            args.append('--headless')
        profile = os.path.join(self.tmp, 'profile')
        os.makedirs(profile)
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            for key, value in prefs.items():
                f.write('user_pref(%s, %s);\n' % (json.dumps(key), json.dumps(value)))
        bidi = session.free_port()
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

    def _end_browser_session(self):
        self.call('session.end')

    def _end_browser(self):
        proc = getattr(self, 'firefox', None)
        if proc is not None and proc.poll() is None:
            # Firefox runs several processes; they share the session started for it.
            try:
                os.killpg(proc.pid, 15)
                proc.wait(10)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(proc.pid, 9)
                except ProcessLookupError:
                    pass
                proc.wait()

    # --- protocol ----------------------------------------------------------------------------
    def _reply_error(self, message):
        if message.get('type') == 'error' or 'error' in message and message.get('type') != 'success':
            return '%s: %s' % (message.get('error'), message.get('message'))
        return None

    def _note(self, message):
        if message.get('method') == 'log.entryAdded':
            entry = message['params']
            text = entry.get('text') or ''
            self.console.append((entry.get('level'), text))
            if entry.get('level') == 'error':
                self.console_errors.append(text)

    def js(self, expression):
        result = self.call('script.evaluate', expression=expression, awaitPromise=True,
                           target={'context': self.context}, resultOwnership='none')
        if result.get('type') != 'success':
            raise Failure('page script failed: %s' % result.get('exceptionDetails', {}).get('text'))
        return _value(result['result'])

    def open(self, url):
        self.call('browsingContext.navigate', context=self.context, url=url, wait='complete')

    # --- the canvas (in the 640x480 picture's pixels) -------------------------------------------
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

    def move_page(self, x, y):
        self.call('input.performActions', context=self.context, actions=[{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerMove', 'x': int(x), 'y': int(y)}]}])


def _value(remote):
    kind = remote.get('type')
    if kind in ('undefined', 'null'):
        return None
    if kind == 'array':
        return [_value(v) for v in remote.get('value', [])]
    if kind == 'object':
        return {k if isinstance(k, str) else _value(k): _value(v) for k, v in remote.get('value', [])}
    return remote.get('value')
