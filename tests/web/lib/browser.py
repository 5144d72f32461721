"""Debian's Chromium, headless, driven through the DevTools protocol; a static server for the site.

Run with Debian's /usr/bin/python3 (python3-websocket). Everything started here is ended by
Session.close() (also on an exception, as a context manager).

    with browser.Session(site_dir, subpath='games/pulsewake/') as s:
        s.open(s.url)            # the site, from a sub-path of a plain static server
        s.shot()                 # the canvas as (width, height, rgb bytes)
        s.press(x, y)            # canvas pixels: move, press, ~0.1 s, release
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

SKIP = 77


def skip_or_fail(reason):
    """A test that cannot run skips (77); under CI, where everything is installed, it fails."""
    if os.environ.get('CI') == 'true':
        print('FAIL: ' + reason + ' (CI=true: every tool must be there)')
        sys.exit(1)
    print('SKIP: ' + reason)
    sys.exit(SKIP)


try:
    import websocket  # python3-websocket
except ImportError:
    websocket = None


def find_chromium():
    for name in ('chromium', 'chromium-browser'):
        path = shutil.which(name)
        if path:
            return path
    return None


def require(site_dir):
    if websocket is None:
        skip_or_fail('python3-websocket is not installed (run with /usr/bin/python3)')
    if not find_chromium():
        skip_or_fail('chromium is not installed')
    if not os.path.isfile(os.path.join(site_dir, 'index.html')):
        skip_or_fail('no browser build in %s (bash tools/build-web.sh)' % site_dir)


class Failure(Exception):
    pass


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


def decode_png(data):
    """RGB bytes of an 8-bit RGB or RGBA PNG (what Chromium's screenshots are)."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise Failure('not a PNG')
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], 'big')
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            depth, colour = body[8], body[9]
            if depth != 8 or colour not in (2, 6):
                raise Failure('unexpected PNG format %d/%d' % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(width * height * 3)
    prev = bytearray(stride)
    at = 0
    for y in range(height):
        f = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if f == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        if channels == 3:
            out[y * width * 3:(y + 1) * width * 3] = line
        else:
            row = out[y * width * 3:(y + 1) * width * 3]
            row[0::3], row[1::3], row[2::3] = line[0::4], line[1::4], line[2::4]
            out[y * width * 3:(y + 1) * width * 3] = row
    return width, height, bytes(out)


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
    raw = b''.join(b'\x00' + px[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, body):
        return (len(body).to_bytes(4, 'big') + kind + body +
                zlib.crc32(kind + body).to_bytes(4, 'big'))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', w.to_bytes(4, 'big') + h.to_bytes(4, 'big') +
                b'\x08\x02\x00\x00\x00') + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))


class Session:
    """A static server over `site_dir` at `subpath`, and one headless Chromium page."""

    def __init__(self, site_dir, subpath='games/pulsewake/', window=(1024, 768), log=print):
        self.log = log
        self.tmp = tempfile.mkdtemp(prefix='pulsewake-web-')
        self.server = self.chrome = self.ws = None
        self.next_id = 0
        self.events = []
        self.console_errors = []
        self.on_event = None  # called with every event as it arrives (to answer Fetch.requestPaused)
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
            self.close()
            raise Failure('the static server did not start: %r' % line)
        self.url = 'http://127.0.0.1:%d/%s' % (port, subpath)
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
                self.close()
                raise Failure('chromium did not start its DevTools endpoint')
            time.sleep(0.1)
        devtools = int(open(port_file).read().split('\n')[0])
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/list' % devtools))
        page = next(t for t in targets if t.get('type') == 'page')
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=60,
                                              suppress_origin=True)
        for domain in ('Page', 'Runtime', 'Log'):
            self.call(domain + '.enable')

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.ws is not None:
            try:
                self.ws.close()
            except Exception:
                pass
        for proc in (self.chrome, self.server):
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

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({'id': my_id, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == my_id:
                if 'error' in message:
                    raise Failure('%s: %s' % (method, message['error']))
                return message.get('result', {})
            self._note(message)

    def drain(self):
        """Reads the events that came while nothing was asked (console errors, mostly)."""
        self.ws.settimeout(0.01)
        try:
            while True:
                self._note(json.loads(self.ws.recv()))
        except Exception:
            pass
        finally:
            self.ws.settimeout(60)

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

    def wait_gate(self, seconds=60, what='the "Click to start" gate'):
        """Waits until the page has loaded and checked everything and shows its start button."""
        self.wait_for(what, seconds, lambda: self.js(
            '!!document.getElementById("start") && !document.getElementById("start").hidden'))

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

    def wait_for(self, what, seconds, check, every=0.1):
        return wait_until(what, seconds, check, every)

    # --- the canvas ----------------------------------------------------------------------------
    def canvas_origin(self):
        r = self.js('(function(){var r=document.getElementById("canvas").getBoundingClientRect();'
                    'return [r.left, r.top, r.width, r.height];})()')
        return r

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

    def _mouse(self, kind, x, y, **extra):
        # x, y are the game's pixels; the page shows them at the canvas' own size.
        ox, oy, w, h = self.canvas_origin()
        self.call('Input.dispatchMouseEvent', type=kind, x=ox + (x + 0.5) * w / 640,
                  y=oy + (y + 0.5) * h / 480, **extra)

    def move(self, x, y):
        self._mouse('mouseMoved', x, y)

    def press(self, x, y, hold=0.1):
        # The game reads the button once a pass: a press and release in the same pass is missed.
        self._mouse('mouseMoved', x, y)
        self._mouse('mousePressed', x, y, button='left', buttons=1, clickCount=1)
        time.sleep(hold)
        self._mouse('mouseReleased', x, y, button='left', buttons=0, clickCount=1)

    def click_page(self, x, y):
        """A click on the page itself (not through the canvas' origin)."""
        self.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
        self.call('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y, button='left',
                  buttons=1, clickCount=1)
        time.sleep(0.1)
        self.call('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y, button='left',
                  buttons=0, clickCount=1)
