#!/usr/bin/python3
"""The page in the third engine: Debian's WebKitGTK (MiniBrowser) through WebKitWebDriver, on an
Xvfb display (WebGL and compositing there run on Mesa's llvmpipe, as on a PC without a GPU).

Against the built site (dist/web or PULSEWAKE_WEB_DIST) served from a sub-path:
  - the gate shows, with the focus on its button; a click on it starts the game;
  - the title shows, on a canvas that is the fitting rule's rectangle for the play area, its
    backing store the CSS size in device pixels and placed on whole device pixels;
  - every device pixel of the canvas is the rule's picture of the game's 640x480 (a whole multiple,
    then a sharp size after the window is resized);
  - a click on the title opens the selection, a click on CantClear starts a mission, and the mission
    plays on (the countdown ends, pulses show on the field, a step in the start zone);
  - the header's "Today's mission" button starts the day's mission over it, which plays on too;
  - no script error: the page's own error handler never showed its note, and nothing reached the
    console's error channel or the window's error event (recorded from the gate on).
Skips (77) when WebKitWebDriver, MiniBrowser, Xvfb or the build is missing.
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'lib'))
sys.path.insert(0, HERE)
import screens  # noqa: E402
import session  # noqa: E402
import webkit  # noqa: E402
from browser import Failure, count, scale_to_game  # noqa: E402
from session import DIST, log  # noqa: E402
from web_page import check_backing, fit, geometry  # noqa: E402

RED = 'r > 200 and g < 60 and b < 60'
FIELD = (0, 30, 640, 425)
with open(os.path.join(HERE, '..', 'lib', 'picture_check.js')) as f:
    PICTURE_CHECK = f.read()
# From the gate on: what would reach the console's error channel or the window's error event.
ERRORS = ('window.__errors = []; window.addEventListener("error", function (e) {'
          ' __errors.push("error: " + e.message); });'
          ' window.addEventListener("unhandledrejection", function (e) {'
          ' __errors.push("rejection: " + e.reason); });'
          ' (function (original) { console.error = function () {'
          ' __errors.push("console: " + Array.prototype.join.call(arguments, " "));'
          ' return original.apply(console, arguments); }; })(console.error);')


def picture_matches_rule(w, what):
    """The canvas against the fitting rule, as web_page.check_backing does, then pixel for pixel."""
    g = geometry(w)
    check_backing(g)
    x, y, width, height, factor, whole = fit(g['sw'], g['sh'], g['ratio'])
    if (g['bw'], g['bh']) != (width, height):
        raise Failure('%s: the canvas is %dx%d, the rule gives %dx%d for the %dx%d play area'
                      % (what, g['bw'], g['bh'], width, height, g['sw'], g['sh']))
    # Inside the canvas the picture is placed by the same rule (a rounding row may stay black).
    x, y, width, height, factor, whole = fit(g['bw'], g['bh'], 1)
    scaling = 'whole' if whole else ('sharp' if width >= 640 else 'smooth')
    r = w.js(PICTURE_CHECK + '([%d, %d, %d, %d, %d, "%s"])' % (x, y, width, height, factor, scaling))
    if r.get('error'):
        raise Failure('%s: %s' % (what, r['error']))
    log('  %s: canvas %dx%d, %s x%d: worst difference %d; off: %d between pixels, %d inside a game '
        'pixel, %d outside' % (what, r['width'], r['height'], scaling, factor, r['worst'], r['bad'],
                               r['exactBad'], r['outside']))
    if r['bad'] or r['exactBad'] or r['outside']:
        raise Failure('%s: the canvas is not the %s picture of the game: %d values beyond the '
                      'filter\'s rounding, %d inside a game pixel, %d outside the picture not black; '
                      'worst at %r' % (what, scaling, r['bad'], r['exactBad'], r['outside'], r['where']))
    return scaling


def test():
    webkit.require(DIST)
    with webkit.Session(DIST, window=(1000, 760)) as w:
        try:
            flow(w)
        except Failure:
            print('WebKitWebDriver said, last:\n' + w.driver_log())
            raise


def under_way(w):
    """The mission plays: the red rings of pulses about to grow on the field, and a step."""
    w.wait_for('pulses on the field after the countdown', 90, lambda: (
        lambda p: screens.is_mission(p) and count(p, FIELD, RED) > 100)(w.shot()))
    before = w.shot()
    w.press(40, 240)  # a step inside the start zone, where no pulse grows
    time.sleep(1)
    after = w.shot()
    if not screens.is_mission(after):
        raise Failure('the mission ended after one step in the start zone')
    if before[2] == after[2]:
        raise Failure('the mission\'s picture stood still')


def flow(w):
    if True:
        log('-- WebKitGTK %s (MiniBrowser) through WebKitWebDriver, on Xvfb'
            % w.capabilities.get('browserVersion', '?'))
        w.open(w.url)
        w.wait_gate()
        w.run(ERRORS)
        if not w.js('document.activeElement === document.getElementById("start")'):
            raise Failure('the gate\'s button does not have the focus')
        log('  gate shown, its button has the focus')
        x, y = w.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
                    'return [r.left + r.width / 2, r.top + r.height / 2];})()')
        w.click_page(x, y)
        w.wait_for('the game started by a click', 10, lambda: w.js('document.getElementById("cover").hidden'))
        w.wait_for('the title', 90, lambda: screens.is_title(w.shot()))
        # What the page shows is the canvas: the title in a screenshot of the page too.
        if not screens.is_title(scale_to_game(w.screen_shot())):
            raise Failure('the canvas holds the title but the page does not show it')
        log('  title shown (on the canvas and in a screenshot of the page)')
        first = picture_matches_rule(w, 'title')

        # Another size of the other kind: the page lays the canvas out again, the picture follows.
        w.set_window(1400, 1100) if first == "sharp" else w.set_window(1000, 760)
        time.sleep(1.5)
        second = picture_matches_rule(w, 'title, window resized')
        if second == first:
            raise Failure('the resized window gave the same kind of fit (%s): choose other sizes' % first)

        # Back to the smaller window: a busy machine runs WebKit's passes late at the larger one.
        w.set_window(1000, 760)
        time.sleep(1)
        w.press(600, 300)
        w.wait_for('the selection after a click on the title', 30, lambda: screens.is_selection(w.shot()))
        log('  selection shown')
        w.press(*screens.EXTREME)
        w.wait_for('a countdown', 30, lambda: screens.is_countdown(w.shot()))
        log('  countdown shown')
        # Under way: the HUD, and the red rings of pulses about to grow on the field.
        under_way(w)
        log('  mission under way: pulses on the field, a step taken, the picture moves on')
        picture_matches_rule(w, 'mission')

        said = w.js('document.getElementById("today").hidden ? "" : '
                    'document.getElementById("today").textContent')
        if not re.match(r"Today's mission: (Easy|Normal|Hard|Extra)$", said):
            raise Failure('the header offers %r for today\'s mission' % said)
        x, y = w.js('(function(){var r=document.getElementById("today").getBoundingClientRect();'
                    'return [r.left + r.width / 2, r.top + r.height / 2];})()')
        w.click_page(x, y)
        w.wait_for('today\'s countdown', 30, lambda: screens.is_countdown(w.shot()))
        under_way(w)
        log('  %r: its countdown, then the mission plays on' % said)

        errors = w.js('window.__errors')
        if errors:
            raise Failure('script errors: %r' % errors)
        if not w.js('document.getElementById("cover").hidden'):
            raise Failure('the page shows: %r' % w.js('document.getElementById("status").textContent'))


if __name__ == '__main__':
    session.main(test, 'WebKitGTK: gate, title, selection and a mission, the canvas the fitting rule\'s '
                 'picture at two sizes, no script error')
