"""What every page test shares: its run as a program (main(), with log, step and case), and
whatever protocol drives the browser, the browser session: the static server for the site, a test
display when the browser needs one, the protocol's request and reply over one websocket, polling,
the canvas and the pointer in the game's 640x480 pixels, and the ending of everything started
(close(), also on an exception, as a context manager).

    if __name__ == '__main__':
        session.main(test, 'what passed')   # test() raises Failure where a check fails

A browser's module subclasses Session and supplies _start_browser, _end_browser, js, open, shot,
click_page and move_page; a protocol over the websocket also _reply_error and _note, one over HTTP
(WebDriver) its own call().
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The built site the page tests play.
DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))

try:
    import websocket  # python3-websocket
except ImportError:
    websocket = None
try:
    from PIL import Image  # python3-pil: the browsers' screenshots
except ImportError:
    Image = None


def find_program(*names):
    """The path of the first of `names` on PATH, or None."""
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on now, for a driver that must be told one."""
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def skip_or_fail(reason):
    """A test that cannot run skips (77); under CI, where everything is installed, it fails."""
    if os.environ.get('CI') == 'true':
        print('FAIL: ' + reason + ' (CI=true: every tool must be there)')
        sys.exit(1)
    print('SKIP: ' + reason)
    sys.exit(SKIP)


def require_site(site_dir, over_websocket=True):
    """Skips without the built site or Pillow, or without python3-websocket for a protocol that
    needs it."""
    if over_websocket and websocket is None:
        skip_or_fail('python3-websocket is not installed (run with /usr/bin/python3)')
    if Image is None:
        skip_or_fail('python3-pil is not installed (run with /usr/bin/python3)')
    if not os.path.isfile(os.path.join(site_dir, 'index.html')):
        skip_or_fail('no browser build in %s (bash tools/build-web.sh)' % site_dir)


class Failure(Exception):
    pass


T0 = time.time()
_step = ['']


def log(text):
    """One line of the test's log, with the seconds since it began."""
    print('[%6.2fs] %s' % (time.time() - T0, text), flush=True)


def step(name):
    """Names the part of the test now running, in the log and in the failure that ends it there."""
    _step[0] = name
    log('-- ' + name)


def case(name, test, failed):
    """Runs test() as one of several cases that each run whatever the others did: its Failure is
    told at once and its name added to `failed`, the list main() takes from the test."""
    step(name)
    try:
        test()
    except Failure as e:
        print('FAIL [%s]: %s' % (name, e), flush=True)
        failed.append(name)


def main(test, passed, only=()):
    """Runs a page test as a program and ends it. test() raises Failure where a check fails, calls
    skip_or_fail where it cannot run, and returns the names of the cases that failed, if it has
    cases. Exits 1 after a FAIL line, or 0 after "PASS: `passed`" (naming the cases in `only`, the
    command line's, when only those ran)."""
    try:
        failed = test()
    except Failure as e:
        print('FAIL%s: %s' % (' [%s]' % _step[0] if _step[0] else '', e), flush=True)
        sys.exit(1)
    if failed:
        print('FAIL: %s' % ', '.join(failed), flush=True)
        sys.exit(1)
    print('PASS (only %s): %s' % (', '.join(only), passed) if only else 'PASS: ' + passed, flush=True)
    sys.exit(0)


def wait_until(what, seconds, check, every):
    """check() until it gives a true value, which is returned; Failure after `seconds`. A check that
    fails outright (the page's elements not parsed yet, say) counts as "not yet"."""
    end = time.time() + seconds
    while True:
        error = None
        try:
            value = check()
        except Failure as e:
            value, error = None, e
        if value:
            return value
        if time.time() > end:
            raise Failure('not within %g s: %s%s' % (seconds, what, ' (%s)' % error if error else ''))
        time.sleep(every)


def stop(proc, seconds=10):
    """Ends a process started here: SIGTERM, then SIGKILL if it is still there after `seconds`."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def start_display(folder, width, height):
    """The tests' display (tests/lib/display.sh) at width x height, held by a process of its own
    until stop(); returns (process, ':N')."""
    proc = subprocess.Popen(['bash', os.path.join(ROOT, 'tests', 'lib', 'display.sh'), folder,
                             '--screen', '%dx%d' % (width, height)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline().strip()  # "DISPLAY=:N" once it answers; nothing if it failed
    if not line.startswith('DISPLAY=:'):
        stop(proc)
        raise Failure('no test display: %s' % (proc.stderr.read().strip() or line))
    return proc, line.split('=', 1)[1]


class Session:
    """A static server over `site_dir` at `subpath` (self.url), and one browser page."""

    NAME = 'browser'    # in the name of the scratch folder
    POLL = 0.1          # seconds between two looks of wait_for
    DRAIN_WAIT = 0.01   # how long drain() waits for one more event
    GATE_WAIT = 60      # seconds wait_gate() gives the page to load
    HOLD = 0.1          # seconds press() holds the button

    def __init__(self, site_dir, subpath='games/pulsewake/', window=(1024, 768), log=log,
                 **browser_options):
        self.log = log
        self.tmp = tempfile.mkdtemp(prefix='pulsewake-%s-' % self.NAME)
        self.server = self.display = self.ws = None
        self.next_id = 0
        self.console_errors = []
        try:
            self._serve(site_dir, subpath)
            self._start_browser(window, **browser_options)
        except BaseException:
            self.close()
            raise

    def _serve(self, site_dir, subpath):
        root = os.path.join(self.tmp, 'www')
        self.site = os.path.join(root, subpath)
        os.makedirs(os.path.dirname(self.site.rstrip('/')), exist_ok=True)
        shutil.copytree(site_dir, self.site)
        self.server = subprocess.Popen(
            ['/usr/bin/python3', '-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
            cwd=root, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.server.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (...)"
        try:
            port = int(line.split(' port ')[1].split()[0])
        except (IndexError, ValueError):
            raise Failure('the static server did not start: %r' % line)
        self.url = 'http://127.0.0.1:%d/%s' % (port, subpath)

    def _start_display(self, width, height):
        self.display, name = start_display(os.path.join(self.tmp, 'display'), width, height)
        return name

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.ws is not None:
            try:
                self._end_browser_session()
            except Exception:
                pass
            try:
                self.ws.close()
            except Exception:
                pass
        self._end_browser()
        for proc in (self.server, self.display):
            stop(proc)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def _end_browser_session(self):
        """What the protocol says before hanging up (nothing, unless a browser says otherwise)."""

    # --- protocol ----------------------------------------------------------------------------
    def call(self, method, **params):
        """Sends one request and returns its result; events that come meanwhile go to _note."""
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({'id': my_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == my_id:
                error = self._reply_error(message)
                if error:
                    raise Failure('%s: %s' % (method, error))
                return message.get('result', {})
            self._note(message)

    def drain(self):
        """Reads the events that came while nothing was asked (console errors, mostly)."""
        self.ws.settimeout(self.DRAIN_WAIT)
        try:
            while True:
                self._note(json.loads(self.ws.recv()))
        except Exception:
            pass
        finally:
            self.ws.settimeout(60)

    def check_console(self):
        """Fails on any error the page has put on its console."""
        self.drain()
        if self.console_errors:
            raise Failure('the console shows errors: %r' % self.console_errors)

    def wait_for(self, what, seconds, check, every=None):
        return wait_until(what, seconds, check, self.POLL if every is None else every)

    def wait_gate(self, seconds=None, what='the "Click to start" gate'):
        """Waits until the page has loaded and checked everything and shows its start button."""
        self.wait_for(what, seconds or self.GATE_WAIT, lambda: self.js(
            '!!document.getElementById("start") && !document.getElementById("start").hidden'))

    # --- the canvas, in the 640x480 picture's pixels -------------------------------------------
    def canvas_rect(self):
        """The canvas on the page: [left, top, width, height] in CSS pixels."""
        return self.js('(function(){var r=document.getElementById("canvas").getBoundingClientRect();'
                       'return [r.left, r.top, r.width, r.height];})()')

    canvas_origin = canvas_rect

    def page_point(self, gx, gy):
        """Where the game's pixel (gx, gy) is on the page: its centre, at the canvas' own size."""
        x, y, w, h = self.canvas_rect()
        return x + (gx + 0.5) * w / 640, y + (gy + 0.5) * h / 480

    def move(self, gx, gy):
        self.move_page(*self.page_point(gx, gy))

    def press(self, gx, gy, hold=None):
        # The game reads the button once a pass: a press and release in the same pass is missed.
        self.click_page(*self.page_point(gx, gy), hold=self.HOLD if hold is None else hold)
