#!/usr/bin/python3
"""One whole game of the browser build in Debian's headless Chromium, driven through DevTools.

The site (dist/web, or PULSEWAKE_WEB_DIST) is served by a plain static server from a sub-path. The
test goes through the "Click to start" gate (which must unlock sound: the AudioContext runs), the
logo fading in, the title, the selection (pointing at CantClear greys it and sends a ring), a click
on it, the countdown, the field with its HUD, a walk to the right until a pulse catches the player,
the result's lines revealed one a second and a click back to the title. The canvas is read from
screenshots and its pixels counted as the native whole-game test counts them. The console must show
no error at all. With PULSEWAKE_SCREENSHOTS=DIR the gate, title, selection, mission and result are
saved there as PNGs.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import session  # noqa: E402
import sound  # noqa: E402
from browser import count, Failure  # noqa: E402
# The screens' colours, places and looks the page tests share.
from screens import WHITE, GREEN, TINT, HINT, HUD_PHASE, TRACK, CENTRE, DIGIT  # noqa: E402
from screens import is_mission, is_selection, is_title, label_box  # noqa: E402
from session import DIST, log, step  # noqa: E402

SHOTS = os.environ.get('PULSEWAKE_SCREENSHOTS', '')

RED = 'r > 200 and g < 60 and b < 60'
GREY = 'abs(r - 170) <= 6 and abs(g - 170) <= 6 and abs(b - 170) <= 6'
LIT = 'r + g + b > 30'
GRIDLINE = '30 <= g < 120 and b >= 30 and g - r >= 15 and abs(g - b) <= 15'
TINTED_WHITE = 'r > 175 and g > 245 and b > 175'
TINTED_GREY = 'abs(r - 123) <= 8 and abs(g - 193) <= 8 and abs(b - 123) <= 8'

ZONE = (0, 40, 80, 400)
FIELD = (0, 30, 640, 425)
RES_LABEL = (5, 45, 70, 15)
OUTCOME = (100, 45, 80, 15)
CLEARTIME = (100, 60, 80, 15)
SCORE = (100, 115, 80, 25)
RANK = (100, 155, 80, 50)

LAST = [None]


def expect(what, n, op, limit):
    ok = {'>': n > limit, '<': n < limit, '==': n == limit}[op]
    if not ok:
        raise Failure('%s (%d pixels, expected %s %d)' % (what, n, op, limit))


def test():
    browser.require(DIST)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    with browser.Session(DIST, subpath='some/where/pulsewake/') as s:
        try:
            run(s)
        except Failure:
            if s.console_errors:
                log('console errors: %r' % s.console_errors)
            keep_dir = os.environ.get('PULSEWAKE_BUILD_DIR')
            if LAST[0] is not None and keep_dir and os.path.isdir(keep_dir):
                path = os.path.join(keep_dir, 'web_game-failure.png')
                browser.write_png(LAST[0], path)
                log('last screenshot: ' + path)
            raise


# Every Content-Security-Policy violation of the page, from before its first script.
WATCH_CSP = """window.__csp = [];
document.addEventListener('securitypolicyviolation', function (e) {
  window.__csp.push(e.violatedDirective + ' ' + e.blockedURI);
});"""


def strict_page(s):
    """The page's policy allows only its own files and WebAssembly, and its markup has no inline
    script, handler or style that would need more."""
    policy = s.js('(function(){var m=document.querySelector(\'meta[http-equiv="Content-Security-Policy"]\');'
                  'return m ? m.content : "";})()')
    directives = {}
    for d in policy.split(';'):
        if d.split():
            directives[d.split()[0]] = set(d.split()[1:])
    if directives.get('default-src') != {"'self'"} or 'unsafe-inline' in policy:
        raise Failure('the page\'s Content-Security-Policy is %r' % policy)
    if not directives.get('script-src', {"'self'"}) <= {"'self'", "'wasm-unsafe-eval'"}:
        raise Failure('the page\'s scripts may come from elsewhere: %r' % policy)
    html = open(os.path.join(DIST, 'index.html'), encoding='utf-8').read()
    inline = (re.findall(r'<script(?![^>]*\ssrc=)[^>]*>', html) + re.findall(r'\son[a-z]+\s*=', html) +
              re.findall(r'<style|\sstyle\s*=', html))
    if inline:
        raise Failure('the page has inline scripts, handlers or styles: %r' % inline)
    log('Content-Security-Policy: ' + policy)


# Every pass's start time (page clock). The sound is heard through sound.GAME_SOUND.
WATCH = """(function () {
  window.__passes = [];
  pulsewake.on('pass', window.__onPass = function (t) { __passes.push(t); });
  return true;
})()"""


def standstill(s, shot, is_title):
    """In a background tab the game runs no pass and its music pauses; back in front it goes on
    where it stood, at its own pace (no burst of late passes)."""
    s.js(WATCH)
    s.js(sound.GAME_SOUND)
    time.sleep(1.5)
    t_hide = s.js('performance.now()')
    heard = s.js('__game.filter(function (p) { return p[1] > 0.01; }).length')
    if heard == 0:
        raise Failure('no sound from the title before the page was hidden')
    other = s.call('Target.createTarget', url='about:blank')['targetId']
    s.wait_for('the page hidden behind a new tab', 5, lambda: s.js('document.hidden'))
    time.sleep(2)
    t_back = s.js('performance.now()')
    s.call('Target.closeTarget', targetId=other)
    s.call('Page.bringToFront')
    s.wait_for('the page shown again', 5, lambda: not s.js('document.hidden'))
    time.sleep(2)
    passes = s.js('__passes')
    peaks = s.js('__game')
    hidden_passes = [t for t in passes if t_hide + 200 < t < t_back]
    loud_hidden = [m for t, m in peaks if t_hide + 300 < t < t_back - 100 and m > 0.001]
    after = [t for t in passes if t > t_back]
    log('hidden: %d passes, %d loud sound blocks; shown again: %d passes in the next %.1f s' % (
        len(hidden_passes), len(loud_hidden), len(after), (passes[-1] - t_back) / 1000 if passes else 0))
    if hidden_passes:
        raise Failure('%d passes ran while the page was hidden' % len(hidden_passes))
    if loud_hidden:
        raise Failure('the music played on while the page was hidden (%d blocks)' % len(loud_hidden))
    if not after:
        raise Failure('no pass after the page was shown again')
    span = (after[-1] - after[0]) / 1000
    rate = (len(after) - 1) / span if span > 0 else 0
    if not 25 <= rate <= 35:
        raise Failure('%.1f passes a second after the page came back, not 30' % rate)
    if not [m for t, m in s.js('__game') if t > t_back + 300 and m > 0.01]:
        raise Failure('the music did not resume with the page')
    if not is_title(shot()):
        raise Failure('the title is gone after the page came back')
    s.js('pulsewake.off("pass", __onPass); true')


def run(s):
    def shot():
        LAST[0] = s.shot()
        return LAST[0]

    def keep(name, page=False):
        # The whole page as the player sees it, and the canvas the checks looked at.
        if not SHOTS:
            return
        s.page_png(os.path.join(SHOTS, name + '.png'))
        if not page:
            browser.write_png(LAST[0], os.path.join(SHOTS, name + '-canvas.png'))
        log('saved %s/%s.png' % (SHOTS, name))

    def is_play(p):
        return is_mission(p) and count(p, FIELD, RED) > 100

    def is_result(p):
        return (count(p, RES_LABEL, GREEN) > 20 and count(p, HUD_PHASE, GREEN) == 0 and
                count(p, TRACK, WHITE) == 0)

    # --- Gate ------------------------------------------------------------------------------------
    step('gate')
    log('serving at ' + s.url)
    # A 1024x600 page: the play area below the header gets the 640x480 picture at 1x by the fitting
    # rule, so every screenshot is the game's own pixels (larger fits: tests/web/web_page.py).
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1,
           mobile=False)
    s.open(s.url, before=WATCH_CSP)
    s.wait_gate(what='the "Click to start" gate after loading the data')
    x, y, w, h = s.canvas_origin()
    if (w, h) != (640, 480):
        raise Failure('the canvas is %gx%g on a 1024x600 page, not 640x480' % (w, h))
    strict_page(s)
    status = s.js('document.getElementById("status").textContent')
    if status.strip():
        raise Failure('the gate shows a message: %r' % status)
    keep('gate', page=True)
    # Nothing of the game runs behind the gate: no sound yet, nothing drawn.
    if s.js('!!pulsewake.audio()'):
        raise Failure('sound was set up before the gate was clicked')
    # The gate's own click, on the cover over the canvas; the game must not take it as a click.
    s.click_page(x + 320, y + 240)

    # --- Logo ------------------------------------------------------------------------------------
    step('logo')
    logo_seen = False
    end = time.time() + 20
    while True:
        p = shot()
        if is_title(p):
            break
        if count(p, (270, 190, 100, 100), LIT) > 300:
            logo_seen = True
        if time.time() > end:
            raise Failure('neither the logo nor the title within 20 s')
        time.sleep(0.1)
    if not logo_seen:
        raise Failure('the title came without a logo before it')
    log('logo seen')
    state = s.js('pulsewake.audio() ? pulsewake.audio().state : "none"')
    if state != 'running':
        raise Failure('the AudioContext is %r after the gate, not "running"' % state)
    log('AudioContext running')

    # --- Title -----------------------------------------------------------------------------------
    step('title')
    s.move(600, 300)
    time.sleep(2)
    p = shot()
    if not is_title(p):
        raise Failure('the title did not stay')
    expect('grid line at y 80', count(p, (0, 80, 640, 1), GRIDLINE), '>', 300)
    expect('grid background between lines at y 120', count(p, (0, 120, 640, 1), GRIDLINE), '<', 40)
    expect('white credit line at the centre', count(p, (200, 230, 240, 20), WHITE), '>', 30)
    expect('the green ring at the centre', count(p, (330, 250, 60, 60), TINT), '>', 100)
    keep('title')

    # --- A hidden page stands still --------------------------------------------------------------
    step('hidden page')
    standstill(s, shot, is_title)

    # --- Selection -------------------------------------------------------------------------------
    step('selection')
    s.press(600, 300)
    s.wait_for('the selection (five white labels, no title)', 10, lambda: is_selection(shot()))
    log('selection shows')
    expect('a ring with no label pointed at', count(LAST[0], FIELD, TINT), '==', 0)
    s.move(320, 96 * 4 + 15 + 5)
    s.wait_for('a ring from the pointed label', 10,
               lambda: count(shot(), (280, 380, 80, 60), TINT) > 200)
    p = LAST[0]
    expect('white in the pointed label', count(p, label_box(4), TINTED_WHITE), '==', 0)
    expect('grey in the pointed label', count(p, label_box(4), TINTED_GREY + ' or ' + GREY), '>', 20)
    expect('Extra, not pointed at, in white', count(p, label_box(3), WHITE + ' or ' + TINTED_WHITE), '>', 20)
    log('the pointed label is grey under its ring')
    keep('select')
    s.wait_for('the end of the ring', 10, lambda: count(shot(), FIELD, TINT) == 0)
    p = LAST[0]
    expect('plain grey in the pointed label', count(p, label_box(4), GREY), '>', 20)
    expect('white in the pointed label', count(p, label_box(4), WHITE), '==', 0)
    expect('Easy in white', count(p, label_box(0), WHITE), '>', 20)

    # --- Countdown -------------------------------------------------------------------------------
    step('countdown')
    s.press(320, 96 * 4 + 15 + 5)
    s.wait_for("the mission's HUD", 10, lambda: is_mission(shot()))
    p = LAST[0]
    expect('the green countdown circle at the centre', count(p, CENTRE, TINT), '>', 300)
    expect('the white countdown digit', count(p, DIGIT, WHITE), '>', 15)
    expect("the selection's grey label still on screen", count(p, label_box(4), GREY), '==', 0)
    log('countdown circle and digit')

    # --- Play ------------------------------------------------------------------------------------
    step('play')
    s.wait_for('pulses on the field after the countdown', 10, lambda: is_play(shot()))
    time.sleep(1)
    p = shot()
    if not is_play(p):
        raise Failure('the player was caught while standing in the start zone')
    zone = count(p, ZONE, TINT)
    expect('the green start zone at the left', zone, '>', 20000)
    expect('the green timer at the top left', count(p, (5, 5, 80, 25), GREEN), '>', 20)
    expect('red warning rings', count(p, FIELD, RED), '>', 100)
    expect('green pulse discs and start zone', count(p, FIELD, TINT), '>', zone)
    keep('mission')

    # --- Caught ----------------------------------------------------------------------------------
    step('walk')
    targets = (240, 120, 360, 240)
    presses = 0
    end = time.time() + 30
    while True:
        taken = time.time()
        p = shot()
        if is_result(p):
            break
        # Only while the field is plainly in play and the picture fresh, so no press reaches the
        # result screen (the fade after a capture swallows clicks for a second).
        if is_play(p) and time.time() - taken < 0.7:
            s.press(620, targets[presses % 4])
            presses += 1
        if time.time() > end:
            raise Failure('no capture and no result within 30 s of walking (%d clicks)' % presses)
        time.sleep(0.3)
    log('caught after %d clicks' % presses)

    # --- Result ----------------------------------------------------------------------------------
    step('result')
    # The first line shows from the result's third pass: the screen may have been caught before it.
    s.wait_for('white "Failed" at x 100, the first line of the reveal', 3,
               lambda: count(shot(), OUTCOME, WHITE) > 20)
    p = LAST[0]
    expect('the rank already on screen at the start of the reveal', count(p, RANK, WHITE), '==', 0)
    expect('the hint already on screen at the start of the reveal', count(p, HINT, GREEN), '==', 0)
    s.wait_for('the rank, the last line of the reveal', 8, lambda: count(shot(), RANK, WHITE) > 30)
    p = LAST[0]
    expect('"Failed"', count(p, OUTCOME, WHITE), '>', 20)
    expect('the clear time\'s "none"', count(p, CLEARTIME, WHITE), '>', 20)
    expect('the score\'s "none"', count(p, SCORE, WHITE), '>', 20)
    expect('the hint back to the title', count(p, HINT, GREEN), '>', 20)
    keep('result')
    log('every line revealed')

    # --- Back to the title -----------------------------------------------------------------------
    step('back to the title')
    s.press(320, 300)
    s.wait_for('the title after the result', 10, lambda: is_title(shot()))
    time.sleep(1)
    if not is_title(shot()):
        raise Failure('the title did not stay')
    state = s.js('pulsewake.audio().state')
    if state != 'running':
        raise Failure('the AudioContext is %r on the title after a game' % state)

    # --- Full screen -----------------------------------------------------------------------------
    step('full screen')
    s.click_page(*s.js('(function(){var r=document.getElementById("full").getBoundingClientRect();'
                       'return [r.left + r.width / 2, r.top + r.height / 2];})()'))
    s.wait_for('the page in full screen', 5, lambda: s.js('!!document.fullscreenElement'))
    time.sleep(0.5)
    x, y, w, h = s.canvas_origin()
    screen = s.js('[innerWidth, innerHeight, devicePixelRatio]')
    if abs(w * 3 - h * 4) > 4 or (abs(w - screen[0]) > 1 and abs(h - screen[1]) > 1):
        raise Failure('the canvas is %gx%g in full screen on %dx%d: not the 4:3 picture filling it'
                      % (w, h, screen[0], screen[1]))
    if abs(x + w / 2 - screen[0] / 2) > 1 or abs(y + h / 2 - screen[1] / 2) > 1:
        raise Failure('the canvas is not centred in full screen (%g, %g, %gx%g)' % (x, y, w, h))
    if not is_title(s.shot()):
        raise Failure('the title is not shown in full screen')
    log('full screen: %gx%g on %dx%d' % (w, h, screen[0], screen[1]))
    s.js('document.exitFullscreen().then(function () { return true; })')

    step('console')
    s.drain()
    if s.console_errors:
        raise Failure('the console shows errors: %r' % s.console_errors)
    violations = s.js('window.__csp')
    if violations:
        raise Failure('the page broke its Content-Security-Policy: %r' % violations)
    log('no console error, no Content-Security-Policy violation')


if __name__ == '__main__':
    session.main(test, 'a whole game in the browser, gate to title, sound running, no console error')
