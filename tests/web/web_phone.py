#!/usr/bin/python3
"""The page on a phone, paused and muted, in Debian's headless Chromium through DevTools.

Against the built site (dist/web or PULSEWAKE_WEB_DIST), a phone (touch, device scale 3):
  - held upright, the start cover asks to tap and says that turning the phone gives a bigger
    picture; on its side it says neither "click" nor "turn";
  - the full-screen control is on the start cover, outside the picture; a tap on it puts the play
    area in full screen (the gate still waits: the tap is not the gate's), asks for landscape
    where the browser offers that, and a second tap leaves full screen;
  - once playing, the control stays outside the picture;
  - a blur stands the game still and shows the paused note; the tap that goes on hides it and the
    game runs again, and that tap never reaches the game (the title stays; the next tap opens the
    selection), whether or not the browser says the focus came back just before it;
  - mute: the page's audio output, tapped where it goes out, falls to zero while the game's own
    sound goes on; unmute brings it back.
The console must show no error.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
import sound  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402


# Before the page's own scripts: the page's sound as heard (sound.TAP), and the orientation locks
# the page asks for, recorded.
LOCKS = """(function () {
  window.__locks = [];
  if (screen.orientation) {
    screen.orientation.lock = function (kind) {
      __locks.push(kind);
      return Promise.reject(new DOMException('not here', 'NotSupportedError'));
    };
  }
})();"""
TAP = sound.TAP + '\n' + LOCKS

RECT = '(function(){var r=document.getElementById("%s").getBoundingClientRect();' \
       'return [r.left, r.top, r.width, r.height];})()'


def rect(s, element):
    return s.js(RECT % element)


def centre(r):
    return r[0] + r[2] / 2, r[1] + r[3] / 2


def apart(a, b):
    """Rectangles (x, y, w, h) that do not overlap."""
    return a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]


def tap(s, x, y):
    s.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
    time.sleep(0.15)
    s.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])


def as_phone(s, width, height):
    s.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=3,
           mobile=True)
    s.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
    s.open(s.url, before=TAP)
    s.wait_gate()


def cover_words(s):
    return s.js('(function(){var t=document.getElementById("turn");'
                'return [document.getElementById("start").textContent, t.hidden ? "" : t.textContent];})()')


def controls_outside(s, what):
    """The full-screen control shows and lies outside the picture."""
    full = rect(s, 'full')
    if not s.js('(function(){var b=document.getElementById("full");'
                'return !b.hidden && b.offsetParent !== null;})()') or full[2] == 0:
        raise Failure('no full-screen control %s' % what)
    canvas = rect(s, 'canvas')
    if not apart(full, canvas):
        raise Failure('the full-screen control %r lies over the picture %r %s' % (full, canvas, what))
    return full


def upright(s):
    as_phone(s, 390, 844)
    start, turn = cover_words(s)
    if start != 'Tap to start':
        raise Failure('the gate says %r on a touch screen' % start)
    if 'Turn' not in turn or 'bigger' not in turn:
        raise Failure('upright, the start cover does not say to turn the phone: %r' % turn)
    log('  gate: %r, %r' % (start, turn))
    full = controls_outside(s, 'on the start cover')
    tap(s, *centre(full))
    s.wait_for('full screen after a tap on the control', 5,
               lambda: s.js('document.fullscreenElement === document.getElementById("stage")'))
    locks = s.wait_for('landscape asked for', 5, lambda: s.js('__locks'))
    if locks != ['landscape']:
        raise Failure('in full screen the page asked for %r' % locks)
    if s.js('document.getElementById("cover").hidden'):
        raise Failure('the tap on the full-screen control passed the gate')
    full = controls_outside(s, 'in full screen')
    tap(s, *centre(full))
    s.wait_for('full screen left after a second tap', 5, lambda: s.js('!document.fullscreenElement'))
    log('  the control put the play area in full screen (landscape asked, refused: it plays on) and back')
    tap(s, *centre(rect(s, 'start')))
    s.wait_for('the title', 180, lambda: screens.is_title(s.shot()), every=0.3)
    controls_outside(s, 'while playing')
    paused(s)
    muted(s)


def on_its_side(s):
    as_phone(s, 844, 390)
    start, turn = cover_words(s)
    if start != 'Tap to start' or turn:
        raise Failure('on its side, the gate says %r and the cover %r' % (start, turn))
    controls_outside(s, 'on the start cover')
    tap(s, *centre(rect(s, 'start')))
    s.wait_for('the title', 180, lambda: screens.is_title(s.shot()), every=0.3)
    controls_outside(s, 'while playing')
    log('  on its side: %r, no word of turning; the control beside the picture' % start)


def still(s):
    return not screens.moves(s)


def paused(s):
    canvas = rect(s, 'canvas')
    # The title moves: a picture that stands still is the game standing still.
    if still(s):
        raise Failure('the title does not move: a standstill could not be told apart')
    for focus_first in (False, True):
        s.js('window.dispatchEvent(new FocusEvent("blur")); true')
        note = s.wait_for('the paused note', 5, lambda: s.js(
            '(function(){var n=document.getElementById("paused");'
            'return n.hidden ? "" : n.textContent.trim();})()'))
        if 'Paused' not in note or 'Tap' not in note:
            raise Failure('the paused note says %r' % note)
        time.sleep(0.3)
        if not still(s):
            raise Failure('the game runs on behind the paused note')
        if focus_first:
            # As a browser does when a tap brings it back: the focus, then the tap.
            s.js('window.dispatchEvent(new FocusEvent("focus")); true')
        tap(s, *centre(canvas))
        s.wait_for('the note gone after the tap', 5,
                   lambda: s.js('document.getElementById("paused").hidden'))
        time.sleep(1.0)
        shot = s.shot()
        if not screens.is_title(shot):
            raise Failure('the tap that went on reached the game (%s)' %
                          ('the selection opened' if screens.is_selection(shot) else 'the title is gone'))
        if still(s):
            raise Failure('the game still stands after the tap that goes on')
        log('  paused note %r; a tap%s went on, the title stays'
            % (note, ' after the focus' if focus_first else ''))
    tap(s, *centre(canvas))
    s.wait_for('the selection after the next tap', 15, lambda: screens.is_selection(s.shot()))
    log('  the next tap opened the selection')


def muted(s):
    s.js(sound.GAME_SOUND)
    control = rect(s, 'sound')
    if control[2] == 0 or s.js('document.getElementById("sound").textContent') != 'Mute':
        raise Failure('no "Mute" control beside the full-screen one')
    t0 = s.js('performance.now()')
    s.wait_for('ten reads of the output', 30,
               lambda: sound.loudest(s.js('__out'), t0, float('inf'))[1] >= 10, every=0.3)
    heard, n = sound.loudest(s.js('__out'), t0, s.js('performance.now()'))
    if not heard or heard < 0.01:
        raise Failure('the page\'s output is silent before muting (%r over %d reads)' % (heard, n))
    tap(s, *centre(control))
    t_mute = s.js('performance.now()')
    # Ten reads of the output at least (a busy machine runs the page's timers late).
    s.wait_for('ten reads of the muted output', 30,
               lambda: sound.loudest(s.js('__out'), t_mute + 300, float('inf'))[1] >= 10, every=0.3)
    t_end = s.js('performance.now()')
    silent, n = sound.loudest(s.js('__out'), t_mute + 300, t_end)
    game, _ = sound.loudest(s.js('__game'), t_mute + 300, t_end)
    label = s.js('document.getElementById("sound").textContent')
    log('  output %.3f before mute; after: output %r over %d reads, the game\'s own %r; label %r'
        % (heard, silent, n, game, label))
    if n < 10 or silent != 0:
        raise Failure('muted, the page\'s output is %r over %d reads, not zero' % (silent, n))
    if not game or game < 0.01:
        raise Failure('muted, the game\'s own sound stopped too (%r): unmuting would not find the music '
                      'where it stands' % game)
    if label != 'Unmute':
        raise Failure('muted, the control says %r' % label)
    tap(s, *centre(rect(s, 'sound')))
    t_on = s.js('performance.now()')
    s.wait_for('ten reads of the output after unmuting', 30,
               lambda: sound.loudest(s.js('__out'), t_on + 300, float('inf'))[1] >= 10, every=0.3)
    back, n = sound.loudest(s.js('__out'), t_on + 300, s.js('performance.now()'))
    if not back or back < 0.01:
        raise Failure('unmuted, the page\'s output stays silent (%r over %d reads)' % (back, n))
    log('  unmuted: output %.3f again' % back)
    stored = s.js('localStorage.getItem("pulsewake-muted")')
    if stored != '0':
        raise Failure('the choice kept in the browser is %r after unmuting' % json.dumps(stored))


def test():
    browser.require(DIST)
    cases = [('a phone upright', upright), ('a phone on its side', on_its_side)]
    return browser.run_cases(DIST, cases, sys.argv[1:])


if __name__ == '__main__':
    session.main(test, 'a phone is asked to tap and turn, reaches full screen, sees the paused note and '
                 'goes on without a move, and mutes', sys.argv[1:])
