#!/usr/bin/python3
"""The page on today's screens, in Debian's headless Chromium through DevTools.

Against the built site (dist/web or PULSEWAKE_WEB_DIST), each case in its own browser:
  - a 1366x768 browser window: the canvas is 4:3, takes at least 80 % of the height, its backing
    store is its CSS size in device pixels, and a click and a hover land where the picture shows
    them (the title's click opens the selection; pointing at a label sends its ring there);
  - the start gate is a focused button: Enter starts the game;
  - a phone upright (390x844) and on its side (844x390), touch, device scale 3: the canvas takes
    the full width, then the full height, nothing sits above it, how to play is on the start cover,
    a tap passes the gate and a tap on the title opens the selection;
  - a 640x480 iframe: the canvas is 640x480 at the frame's top left, one device pixel per game pixel;
  - no full screen in the browser: the page offers no full-screen button.
With PULSEWAKE_SCREENSHOTS=DIR (docs/screenshots/web to refresh them) the phone and frame pages are
saved there.
"""
import base64
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import browser  # noqa: E402
import screens  # noqa: E402
from browser import Failure, count  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))
SHOTS = os.environ.get('PULSEWAKE_SCREENSHOTS', '')

GEOMETRY = """(function () {
  var d = %s, c = d.getElementById('canvas'), r = c.getBoundingClientRect();
  var h = d.querySelector('header');
  return {x: r.left, y: r.top, w: r.width, h: r.height, bw: c.width, bh: c.height,
          ratio: d.defaultView.devicePixelRatio, vw: d.defaultView.innerWidth,
          vh: d.defaultView.innerHeight, header: h.getBoundingClientRect().height,
          howto: d.getElementById('howto').getBoundingClientRect().height};
})()"""


def log(text):
    print(text, flush=True)


def geometry(s, doc='document'):
    return s.js(GEOMETRY % doc)


def wait_gate(s):
    s.wait_for('the "Click to start" gate', 60, lambda: s.js(
        '!document.getElementById("start").hidden'))


def check_backing(g):
    # The backing store is the CSS size in device pixels: the browser does not rescale it.
    if abs(g['bw'] - g['w'] * g['ratio']) > 1 or abs(g['bh'] - g['h'] * g['ratio']) > 1:
        raise Failure('the canvas is %gx%g CSS px at ratio %g but its backing store is %dx%d'
                      % (g['w'], g['h'], g['ratio'], g['bw'], g['bh']))
    if abs(g['bw'] * 3 - g['bh'] * 4) > 4:
        raise Failure('the canvas is not 4:3: %dx%d' % (g['bw'], g['bh']))
    # On whole device pixels, or the browser would blur the picture it is given pixel for pixel.
    for v in (g['x'], g['y']):
        if abs(v * g['ratio'] - round(v * g['ratio'])) > 0.1:  # layout keeps 1/64 CSS px
            raise Failure('the canvas starts between device pixels (%g, %g)' % (g['x'], g['y']))


def desktop(s):
    s.open(s.url)
    wait_gate(s)
    if not s.js('document.activeElement === document.getElementById("start")'):
        raise Failure('the gate\'s button does not have the focus')
    if s.js('document.getElementById("full").hidden'):
        raise Failure('no full-screen button where the browser offers full screen')
    s.call('Input.dispatchKeyEvent', type='keyDown', key='Enter', code='Enter',
           windowsVirtualKeyCode=13, text='\r')
    s.call('Input.dispatchKeyEvent', type='keyUp', key='Enter', code='Enter', windowsVirtualKeyCode=13)
    s.wait_for('the game started by Enter', 10, lambda: s.js('document.getElementById("cover").hidden'))
    s.wait_for('the title', 30, lambda: screens.is_title(s.shot()))
    g = geometry(s)
    log('  1366x768 window (page %dx%d): canvas %gx%g CSS at (%g, %g), backing %dx%d'
        % (g['vw'], g['vh'], g['w'], g['h'], g['x'], g['y'], g['bw'], g['bh']))
    check_backing(g)
    if g['h'] < 0.8 * g['vh']:
        raise Failure('the canvas takes %g of %g px of the height, under 80 %%' % (g['h'], g['vh']))
    # Centred in the play area below the header.
    if abs(g['x'] + g['w'] / 2 - g['vw'] / 2) > 1:
        raise Failure('the canvas is not centred across the window')
    # Clicks and hover at the picture's own places.
    s.press(600, 300)
    s.wait_for('the selection after a click on the title', 15, lambda: screens.is_selection(s.shot()))
    s.move(*screens.EXTREME)
    s.wait_for('the ring under the pointed label', 10,
               lambda: count(s.shot(), (280, 380, 80, 60), screens.TINT) > 200)
    log('  Enter passed the gate; click and hover land where the picture shows them')


def phone(s, width, height, name):
    s.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=3,
           mobile=True)
    s.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
    s.open(s.url)
    wait_gate(s)
    g = geometry(s)
    log('  %dx%d: canvas %gx%g CSS at (%g, %g), backing %dx%d, header %g px, how-to %g px'
        % (width, height, g['w'], g['h'], g['x'], g['y'], g['bw'], g['bh'], g['header'], g['howto']))
    check_backing(g)
    if width < height and abs(g['w'] - width) > 0.5:
        raise Failure('upright, the canvas is %g px wide, not the full %d' % (g['w'], width))
    if width > height and abs(g['h'] - height) > 0.5:
        raise Failure('on its side, the canvas is %g px high, not the full %d' % (g['h'], height))
    if g['header'] != 0:
        raise Failure('the header takes %g px above the game on a phone' % g['header'])
    if g['howto'] <= 0:
        raise Failure('how to play is not on the start cover')
    if SHOTS:
        s.page_png(os.path.join(SHOTS, name + '-gate.png'))

    def tap(x, y):
        s.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
        time.sleep(0.15)
        s.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    b = s.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
             'return [r.left + r.width / 2, r.top + r.height / 2];})()')
    tap(*b)
    s.wait_for('the game started by a tap', 10, lambda: s.js('document.getElementById("cover").hidden'))
    s.wait_for('the title', 30, lambda: screens.is_title(s.shot()))
    if SHOTS:
        s.page_png(os.path.join(SHOTS, name + '.png'))
    tap(g['x'] + g['w'] * 600 / 640, g['y'] + g['h'] * 300 / 480)
    s.wait_for('the selection after a tap on the title', 15, lambda: screens.is_selection(s.shot()))
    log('  a tap passed the gate, a tap on the title opened the selection')


FRAME_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>portal</title>
<link rel="icon" href="data:,"></head>
<body style="margin:40px;background:#333">
<iframe id="game" src="games/pulsewake/" width="640" height="480" style="border:0;display:block"></iframe>
</body></html>"""


def framed(s):
    with open(os.path.join(s.tmp, 'www', 'portal.html'), 'w') as f:
        f.write(FRAME_PAGE)
    s.open(s.url.replace('games/pulsewake/', 'portal.html'))
    doc = 'document.getElementById("game").contentDocument'
    s.wait_for('the gate in the frame', 60, lambda: s.js(
        '!!%s && !!%s.getElementById("start") && !%s.getElementById("start").hidden' % (doc, doc, doc)))
    g = geometry(s, doc)
    log('  640x480 frame: canvas %gx%g CSS at (%g, %g) in the frame, backing %dx%d, header %g'
        % (g['w'], g['h'], g['x'], g['y'], g['bw'], g['bh'], g['header']))
    if (g['x'], g['y'], g['w'], g['h'], g['bw'], g['bh']) != (0, 0, 640, 480, 640, 480):
        raise Failure('in a 640x480 frame the canvas is not 640x480 at the top left, pixel for pixel')
    fx, fy = s.js('(function(){var r=document.getElementById("game").getBoundingClientRect();'
                  'return [r.left, r.top];})()')
    s.click_page(fx + 320, fy + 300)
    s.wait_for('the game started in the frame', 10,
               lambda: s.js('%s.getElementById("cover").hidden' % doc))

    def frame_shot():
        data = base64.b64decode(s.call('Page.captureScreenshot', format='png', clip={
            'x': fx, 'y': fy, 'width': 640, 'height': 480, 'scale': 1})['data'])
        return browser.decode_png(data)
    shot = s.wait_for('the title in the frame, 1:1', 30,
                      lambda: (lambda p: p if screens.is_title(p) else None)(frame_shot()))
    if shot[:2] != (640, 480):
        raise Failure('the frame shows %dx%d' % shot[:2])
    if SHOTS:
        s.page_png(os.path.join(SHOTS, 'frame-640x480.png'))
    log('  the title shows 1:1 in the frame')


def no_fullscreen(s):
    s.open(s.url, before="Object.defineProperty(Document.prototype, 'fullscreenEnabled', "
                         "{get: function () { return false; }});"
                         "Object.defineProperty(Document.prototype, 'webkitFullscreenEnabled', "
                         "{get: function () { return false; }});")
    wait_gate(s)
    if not s.js('document.getElementById("full").hidden'):
        raise Failure('the full-screen button shows where full screen is not available')
    log('  no full-screen button')


def main():
    browser.require(DIST)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    failures = []
    cases = [
        ('1366x768 window', (1366, 768), desktop),
        ('phone upright', (1024, 768), lambda s: phone(s, 390, 844, 'phone-portrait')),
        ('phone on its side', (1024, 768), lambda s: phone(s, 844, 390, 'phone-landscape')),
        ('640x480 frame', (1024, 768), framed),
        ('no full screen', (1024, 768), no_fullscreen),
    ]
    for name, window, test in cases:
        log('-- ' + name)
        try:
            with browser.Session(DIST, window=window) as s:
                test(s)
                s.drain()
                if s.console_errors:
                    raise Failure('the console shows errors: %r' % s.console_errors)
        except Failure as e:
            print('FAIL [%s]: %s' % (name, e))
            failures.append(name)
    if failures:
        print('FAIL: %s' % ', '.join(failures))
        return 1
    print('PASS: the page fits a desktop window, a phone both ways and a 640x480 frame')
    return 0


if __name__ == '__main__':
    sys.exit(main())
