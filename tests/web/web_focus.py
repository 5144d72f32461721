#!/usr/bin/python3
"""The page stands still when it is not in front, as the desktop window does, in headless Chromium.

Against the built site (dist/web or PULSEWAKE_WEB_DIST), through DevTools:
  - a `blur` on the window before the gate is clicked does not keep the game from starting: the
    gate's click is the page in front;
  - on the title (which moves: its picture changes within 2.5 s), a `blur` on the window stops it:
    two pictures 1.5 s apart are identical, no pass runs and the music falls silent; a resize
    meanwhile leaves the picture on the canvas; a `focus` starts it again at 30 passes a second,
    moving and with its music;
  - the page's main thread held for 0.6 s (a stalled browser) is a pause, not passes to catch up
    with: the passes after it keep their pace of 30 a second instead of one every frame (skipped,
    77, when the page itself runs too few frames then to tell the two apart).
The music is heard where the page hears it: the blocks SDL's sound device hands to the page's
audio output. The console must show no error.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
import sound  # noqa: E402
from browser import Failure  # noqa: E402
from screens import is_title  # noqa: E402
from session import DIST, log  # noqa: E402


# Every pass's start and every frame's (page clock), and a stall of the page on demand. The sound
# is heard through sound.GAME_SOUND.
WATCH = """(function () {
  window.__passes = [];
  window.__stallNext = false;
  pulsewake.on('pass', function (t, cost, scene, place) {
    __passes.push(t);
    // Early in a span of 30 passes, where catching up would have the most passes to do it with.
    if (__stallNext && place === 2) {
      __stallNext = false;
      var s = performance.now();
      while (performance.now() - s < 600) {}
      window.__stallEnd = performance.now();
    }
  });
  window.__frames = [];
  (function f() { __frames.push(performance.now()); requestAnimationFrame(f); })();
  return true;
})()"""


def passes_between(s, a, b):
    return [t for t in s.js('__passes') if a < t < b]


def loud_between(s, a, b):
    return [m for t, m in s.js('__game') if a < t < b and m > 0.01]


def rate_of(times):
    span = (times[-1] - times[0]) / 1000 if len(times) > 1 else 0
    return (len(times) - 1) / span if span > 0 else 0


def start_unfocused(s):
    s.open(s.url)
    s.wait_gate()
    # The player was elsewhere while the game loaded; clicking the gate brings the page in front.
    s.js('window.dispatchEvent(new FocusEvent("blur")); true')
    x, y, w, h = s.canvas_origin()
    s.click_page(x + w / 2, y + h / 2)
    s.wait_for('the title after the gate', 30, lambda: is_title(s.shot()), every=0.3)
    log('the game started after a blur before the gate')
    s.js(WATCH)
    s.js(sound.GAME_SOUND)
    time.sleep(1.5)
    now = s.js('performance.now()')
    if len(passes_between(s, now - 1000, now)) < 20:
        raise Failure('the game does not run after the gate: %d passes in the last second' %
                      len(passes_between(s, now - 1000, now)))
    if not loud_between(s, now - 1000, now):
        raise Failure('no music on the title after the gate')


def blur_and_focus(s):
    if not screens.moves(s):
        raise Failure('the title does not move in front: a standstill could not be told apart')

    t_blur = s.js('window.dispatchEvent(new FocusEvent("blur")); performance.now()')
    time.sleep(0.3)
    a = s.shot()
    time.sleep(1.5)
    b = s.shot()
    # A resize clears the canvas; standing still, the game draws nothing new, so the page puts the
    # picture it has back.
    s.pixel_ratio(1000, 740, 1)
    time.sleep(0.5)
    resized = s.shot()
    t_focus = s.js('window.dispatchEvent(new FocusEvent("focus")); performance.now()')
    ran = passes_between(s, t_blur + 50, t_focus)
    loud = loud_between(s, t_blur + 300, t_focus - 100)
    log('blurred %.1f s: %d passes, %d loud sound blocks, pictures %s' % (
        (t_focus - t_blur) / 1000, len(ran), len(loud), 'identical' if a == b else 'different'))
    if not is_title(a):
        raise Failure('the title is gone after the blur')
    if a != b:
        raise Failure('the picture changed while the page had lost the focus')
    if ran:
        raise Failure('%d passes ran while the page had lost the focus' % len(ran))
    if loud:
        raise Failure('the music played on while the page had lost the focus (%d blocks)' % len(loud))
    if not is_title(resized):
        raise Failure('the canvas lost the picture when the page was resized while standing still')

    time.sleep(2)
    after = passes_between(s, t_focus, float('inf'))
    rate = rate_of(after)
    frame_rate = rate_of([t for t in s.js('__frames') if t > t_focus])
    log('focused again: %d passes, %.1f a second, on %.1f frames a second' % (len(after), rate, frame_rate))
    if len(after) < 10:
        raise Failure('only %d passes in the 2 s after the focus came back' % len(after))
    # One pass at most per frame: the pace can be held only where the page runs its frames.
    if frame_rate >= 48 and not 25 <= rate <= 35:
        raise Failure('%.1f passes a second after the focus came back, not 30' % rate)
    if frame_rate < 48:
        log('  (the page ran %.1f frames a second, too few to check the pace of 30)' % frame_rate)
    if not loud_between(s, t_focus + 300, float('inf')):
        raise Failure('the music did not resume with the focus')
    if not is_title(s.shot()) or not screens.moves(s):
        raise Failure('the title does not move again after the focus came back')


def stall(s):
    # The page held for 0.6 s right after the second pass of a span: the next callback comes late.
    s.js('window.__stallEnd = 0; __stallNext = true')
    t_end = s.wait_for('the stall', 5, lambda: s.js('__stallEnd'))
    time.sleep(2.5)
    after = passes_between(s, t_end, t_end + 2000)
    frames = [t for t in s.js('__frames') if t_end < t < t_end + 2000]
    log('after a 0.6 s stall: %d passes and %d frames in the next 2 s' % (len(after), len(frames)))
    # At its pace 60 passes; catching up the stall would run the span's other 28 passes on every
    # frame, about 14 more. A page that runs fewer frames than that cannot show the difference.
    if len(frames) < 80:
        browser.skip_or_fail('the page ran only %d frames in the 2 s after the stall (a starved '
                             'machine): too few to tell pacing from catching up' % len(frames))
    if len(after) > 66:
        raise Failure('%d passes in the 2 s after a stall: the game caught up instead of '
                      'standing still' % len(after))
    if len(after) < 45:
        raise Failure('only %d passes in the 2 s after a stall' % len(after))


def test():
    browser.require(DIST)
    with browser.Session(DIST) as s:
        start_unfocused(s)
        blur_and_focus(s)
        stall(s)
        s.check_console()


if __name__ == '__main__':
    session.main(test, 'the page stands still without the focus and after a stall, and goes on after')
