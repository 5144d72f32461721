#!/usr/bin/python3
"""The page on today's screens, in Debian's headless Chromium through DevTools.

Against the built site (dist/web or PULSEWAKE_WEB_DIST), each case in its own browser:
  - a 1366x768 browser window: the canvas is 4:3, takes at least 80 % of the height, its backing
    store is its CSS size in device pixels, and a click and a hover land where the picture shows
    them (the title's click opens the selection; pointing at a label sends its ring there);
  - the start gate is a focused button: Enter starts the game;
  - only the pixel ratio changes, 1 -> 2 -> 1.5 -> 1 (a window dragged between monitors, a zoom):
    at each step the canvas is the fitting rule's rectangle for the new device pixels (whole 2x
    blocks at 2x, sharp at 1.5), shows the game there, and the pointer lands on the game's pixels;
  - a phone upright (390x844) and on its side (844x390), touch, device scale 3: the canvas takes
    the full width, then the full height, nothing sits above it, how to play is on the start cover,
    a tap passes the gate and a tap on the title opens the selection;
  - a 640x480 iframe: the canvas is 640x480 at the frame's top left, one device pixel per game pixel;
  - no full screen in the browser: the page offers no full-screen button;
  - a 1024x768 window: the header's how-to keeps its words inside the header, on the gate and with
    the game's controls beside it;
  - a remembered mute: muted, then the page loaded again, the control says "Unmute" on the start
    cover and the page's output (tapped where it goes to the speakers) stays silent from the gate's
    click on, while the game's own sound plays; unmuting brings it back.
With PULSEWAKE_SCREENSHOTS=DIR (docs/screenshots/web to refresh them) the phone and frame pages are
saved there.
"""
import base64
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
import sound  # noqa: E402
from browser import Failure, count  # noqa: E402
from session import DIST, log  # noqa: E402

SHOTS = os.environ.get('PULSEWAKE_SCREENSHOTS', '')

GEOMETRY = """(function () {
  var d = %s, c = d.getElementById('canvas'), r = c.getBoundingClientRect();
  var h = d.querySelector('header'), st = d.getElementById('stage');
  return {x: r.left, y: r.top, w: r.width, h: r.height, bw: c.width, bh: c.height,
          ratio: d.defaultView.devicePixelRatio, vw: d.defaultView.innerWidth,
          vh: d.defaultView.innerHeight, header: h.getBoundingClientRect().height,
          howto: d.getElementById('howto').getBoundingClientRect().height,
          sx: st.getBoundingClientRect().left, sy: st.getBoundingClientRect().top,
          sw: st.clientWidth, sh: st.clientHeight};
})()"""


def geometry(s, doc='document'):
    return s.js(GEOMETRY % doc)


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
    s.wait_gate()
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


def fit(width, height, ratio):
    """Where the game's rule puts the picture in a play area of width x height CSS px at a pixel
    ratio, in device pixels: (x, y, w, h, factor, whole). A whole multiple of 640x480 wherever it
    fills 85 % of the limiting side; otherwise the largest 4:3 area (drawn sharp at the multiple
    just above)."""
    dw, dh = int(round(width * ratio)), int(round(height * ratio))
    height_limits = dw * 3 >= dh * 4
    whole = min(dw // 640, dh // 480)
    side = dh if height_limits else dw
    if whole >= 1 and whole * (480 if height_limits else 640) * 100 >= side * 85:
        w, h, factor = whole * 640, whole * 480, whole
    else:
        w, h = (dh * 4 // 3, dh) if height_limits else (dw, dw * 3 // 4)
        factor = whole + 1 if whole >= 1 else 1
    return (dw - w) // 2, (dh - h) // 2, w, h, factor, w == factor * 640


def blocks_broken(shot, factor):
    """Device pixels that differ from the top-left pixel of their game pixel's factor x factor
    block: none where the browser shows the backing store one to one."""
    w, h, px = shot
    stride, cell = w * 3, factor * 3
    bad = 0
    for y in range(h):
        row = px[y * stride:(y + 1) * stride]
        if y % factor:
            # Every row of a block as its top row (whose own pixels are checked below).
            top = px[(y - y % factor) * stride:(y - y % factor + 1) * stride]
            if row != top:
                bad += sum(1 for j in range(0, stride, 3) if row[j:j + 3] != top[j:j + 3])
            continue
        for x in range(0, stride - cell + 1, cell):
            first = row[x:x + 3]
            if row[x:x + cell] != first * factor:
                bad += sum(1 for j in range(x, x + cell, 3) if row[j:j + 3] != first)
    return bad


def ring_box(i):
    # Where the ring grows around a pointer resting on the selection's label i.
    return (280, 96 * i + 20 - 24, 80, 60)


def ratio_change(s):
    """Only the pixel ratio changes (a window dragged to another monitor, or zoomed): the canvas
    follows each step, there and back, and the pointer still lands on the game's pixels."""
    width, height = 1200, 568  # a 1200x520 play area below the header: 1x and 2x are whole
    s.pixel_ratio(width, height, 1)
    s.open(s.url)
    s.wait_gate()
    b = s.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
             'return [r.left + r.width / 2, r.top + r.height / 2];})()')
    s.click_page(*b)
    s.wait_for('the game started by a click', 10, lambda: s.js('document.getElementById("cover").hidden'))
    s.wait_for('the title', 30, lambda: screens.is_title(s.shot()))

    def follows(ratio, before):
        if ratio != before:
            s.pixel_ratio(width, height, ratio)
            s.wait_for('devicePixelRatio %g in the page' % ratio, 5,
                       lambda: s.js('window.devicePixelRatio') == ratio)
        g = geometry(s)
        if (g['vw'], g['vh']) != (width, height):
            raise Failure('the page is %dx%d, not the %dx%d set' % (g['vw'], g['vh'], width, height))
        x, y, w, h, factor, whole = fit(g['sw'], g['sh'], ratio)
        want = (g['sx'] + x / ratio, g['sy'] + y / ratio, w / ratio, h / ratio)

        def placed():
            g.update(geometry(s))
            return ((g['bw'], g['bh']) == (w, h) and
                    all(abs(a - b) < 0.1 for a, b in zip((g['x'], g['y'], g['w'], g['h']), want)))
        try:
            s.wait_for('the canvas laid out again', 5, placed)
        except Failure:
            raise Failure('at pixel ratio %g (from %g) the canvas is %dx%d device px, %gx%g CSS at '
                          '(%g, %g); the fitting rule gives %dx%d device px, %gx%g CSS at (%g, %g): '
                          'the page did not follow the ratio'
                          % (ratio, before, g['bw'], g['bh'], g['w'], g['h'], g['x'], g['y'],
                             w, h, want[2], want[3], want[0], want[1]))
        check_backing(g)
        log('  ratio %g: canvas %dx%d device px (%s), %gx%g CSS at (%g, %g)'
            % (ratio, w, h, '%dx whole' % factor if whole else 'sharp from %dx' % factor,
               g['w'], g['h'], g['x'], g['y']))
        return factor, whole

    def shows(what, check, factor, whole):
        """The picture at the canvas' new size: `check` on it as game pixels and, for a whole
        multiple, every game pixel a factor x factor block of device pixels."""
        def good():
            shot = s.shot(as_game=False)
            if not check(browser.scale_to_game(shot)):
                return None
            return shot
        shot = s.wait_for(what, 15, good)
        if whole:
            backing = tuple(s.js('(function(){var c=document.getElementById("canvas");'
                                 'return [c.width, c.height];})()'))
            if shot[:2] != backing:
                raise Failure('the canvas shows %dx%d device px, not its %dx%d' % (shot[:2] + backing))
            bad = blocks_broken(shot, factor)
            if bad:
                raise Failure('%d device px break the %dx%d blocks of the game\'s pixels: the '
                              'browser rescales the picture' % (bad, factor, factor))

    def hover(i):
        s.move(320, 96 * i + 15 + 5)
        s.wait_for('the ring under label %d' % i, 10,
                   lambda: count(s.shot(), ring_box(i), screens.TINT) > 200)

    shows('the title at 1x', screens.is_title, *follows(1, 1))
    # 2x: the same place on the page, twice the device pixels; a click opens the selection.
    shows('the title at 2x', screens.is_title, *follows(2, 1))
    s.press(600, 300)
    s.wait_for('the selection after a click on the title at 2x', 15,
               lambda: screens.is_selection(s.shot()))
    hover(4)
    # 1.5: a larger area, drawn sharp; the pointer maps through the new size.
    shows('the selection at 1.5x', screens.is_selection, *follows(1.5, 2))
    hover(1)
    # And back: a listener that fired once and was not armed again would leave the 1.5 layout.
    shows('the selection at 1x again', screens.is_selection, *follows(1, 1.5))
    hover(3)
    s.press(320, 96 * 0 + 15 + 5)
    s.wait_for('the countdown after a click on the first label at 1x', 15,
               lambda: screens.is_countdown(s.shot()))
    log('  the canvas followed 1 -> 2 -> 1.5 -> 1; clicks and hover landed on the game\'s pixels')


def phone(s, width, height, name):
    s.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=3,
           mobile=True)
    s.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
    s.open(s.url)
    s.wait_gate()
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
    # The start button itself: the cover under it holds "Today's mission" too, whose click would
    # start straight into the day's mission and never show the title.
    bx, by = s.js('(function(){var r=%s.getElementById("start").getBoundingClientRect();'
                  'return [r.left + r.width / 2, r.top + r.height / 2];})()' % doc)
    today = s.js('(function(){var r=%s.getElementById("today").getBoundingClientRect();'
                 'return [r.top, r.bottom];})()' % doc)
    log('  in the frame: start button centre at (%g, %g), today button from y %g to %g'
        % (bx, by, today[0], today[1]))
    s.click_page(fx + bx, fy + by)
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
    s.wait_gate()
    if not s.js('document.getElementById("full").hidden'):
        raise Failure('the full-screen button shows where full screen is not available')
    log('  no full-screen button')


SOUND_LABEL = 'document.getElementById("sound").textContent'


def remembered_mute(s):
    def click(element):
        x, y, w, h = s.js('(function(){var r=document.getElementById("%s").getBoundingClientRect();'
                          'return [r.left, r.top, r.width, r.height];})()' % element)
        if w == 0:
            raise Failure('no %s button to click' % element)
        s.click_page(x + w / 2, y + h / 2)

    def reads(since, n=10):
        """The loudest output after `since` once n reads have come."""
        s.wait_for('%d reads of the output' % n, 30,
                   lambda: sound.loudest(s.js('__out'), since, float('inf'))[1] >= n, every=0.3)
        return sound.loudest(s.js('__out'), since, s.js('performance.now()'))[0]

    s.open(s.url, before=sound.TAP)
    s.wait_gate()
    click('start')
    s.wait_for('the title', 60, lambda: screens.is_title(s.shot()), every=0.3)
    heard = reads(s.js('performance.now()'))
    if not heard or heard < 0.01:
        raise Failure('the page\'s output is silent on the title before muting (%r)' % heard)
    click('sound')
    if s.js(SOUND_LABEL) != 'Unmute':
        raise Failure('muted, the control says %r' % s.js(SOUND_LABEL))

    s.js('window.__before_reload = true')
    s.call('Page.reload', ignoreCache=False)
    s.wait_for('the page loaded again', 30, lambda: s.js('!window.__before_reload'))
    s.wait_gate()
    label = s.js(SOUND_LABEL)
    if label != 'Unmute':
        raise Failure('loaded again after muting, the control says %r on the start cover' % label)
    t_gate = s.js('performance.now()')
    click('start')
    s.wait_for('the game\'s sound device', 30, lambda: s.js(sound.GAME_SOUND_OPEN))
    s.js(sound.GAME_SOUND)
    s.wait_for('the title', 60, lambda: screens.is_title(s.shot()), every=0.3)
    t_title = s.js('performance.now()')
    silent = reads(t_gate, 25)
    # The output's reads can all come before the game's first blocks after the title: wait for those.
    s.wait_for('the game\'s own sound blocks after the title', 15,
               lambda: sound.loudest(s.js('__game'), t_title, float('inf'))[1] >= 5, every=0.3)
    game, _ = sound.loudest(s.js('__game'), t_title, float('inf'))
    log('  loaded again muted: the control says %r; output %r since the gate, the game\'s own %r'
        % (label, silent, game))
    if silent != 0:
        raise Failure('loaded again muted, the page\'s output is %r, not silent' % silent)
    if not game or game < 0.01:
        raise Failure('the game\'s own sound does not play (%r): the silence shows nothing' % game)
    click('sound')
    t_on = s.js('performance.now()')
    back = reads(t_on + 300)
    if not back or back < 0.01:
        raise Failure('unmuted, the page\'s output stays silent (%r)' % back)
    log('  unmuted: output %.3f' % back)


HOWTO = ('(function(){var p=document.querySelector("header > p.howto");'
         'return [p.scrollHeight, document.querySelector("header").clientHeight];})()')


def header_howto(s):
    """At 1024 px the header's how-to has little room, less once the game's controls join it: its
    words must still end inside the header, never as a line cut in half."""
    s.open(s.url)
    s.wait_gate()
    for when in ('on the gate', 'with the game\'s controls'):
        words, header = s.js(HOWTO)
        if words > header:
            raise Failure('%s the how-to\'s words take %d px in a header of %d: a line is cut'
                          % (when, words, header))
        log('  %s: the how-to takes %d px of the header\'s %d' % (when, words, header))
        if when == 'on the gate':
            s.click_page(*s.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
                               'return [r.left + r.width / 2, r.top + r.height / 2];})()'))
            s.wait_for('the game\'s controls in the header', 10, lambda: s.js(
                '!document.getElementById("today").hidden && '
                'document.getElementById("today").parentNode.id === "controls"'))


def test():
    browser.require(DIST)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    cases = [
        ('1366x768 window', (1366, 768), desktop),
        ('pixel ratio change', (1366, 768), ratio_change),
        ('phone upright', (1024, 768), lambda s: phone(s, 390, 844, 'phone-portrait')),
        ('phone on its side', (1024, 768), lambda s: phone(s, 844, 390, 'phone-landscape')),
        ('640x480 frame', (1024, 768), framed),
        ('no full screen', (1024, 768), no_fullscreen),
        ('how-to at 1024', (1024, 768), header_howto),
        ('a remembered mute', (1366, 768), remembered_mute),
    ]
    return browser.run_cases(DIST, cases, sys.argv[1:])


if __name__ == '__main__':
    session.main(test, 'the page fits a desktop window, a change of pixel ratio, a phone both ways and a '
                 '640x480 frame, and remembers a mute', sys.argv[1:])
