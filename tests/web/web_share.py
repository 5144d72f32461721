#!/usr/bin/python3
"""Sharing a run in headless Chromium: a mission played by clicks to its result, the link read
from #share-link, and the same run watched from that link in a new browser profile.

The page's link-preview metadata names files that are on the site. A mission on Easy is played by
clicks on the canvas (right to the goal, then left; a capture on the way is a result too). At its
result the page offers the link, naming the difficulty, score and rank; the native pulsewake-replay
gives the same score and rank from it. In a fresh Chromium (another profile, another server) the
link's gate names the run's difficulty; the game plays the mission while the viewer's clicks do
nothing, with a note beside the game, and shows a result whose score and rank pixels are the
original's. A click on that result goes to the title and drops the fragment. A damaged link and
one from a newer version are refused on the gate (by the game's refusal codes, its reason shown),
and the game behind it is playable.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import run_links  # noqa: E402
import session  # noqa: E402
from browser import count, Failure  # noqa: E402
from screens import GREEN, HUD_PHASE, TRACK, EASY, is_title, is_selection, is_mission  # noqa: E402
from session import DIST, ROOT, log  # noqa: E402

REPLAY = os.path.join(os.environ.get('PULSEWAKE_BUILD_DIR', os.path.join(ROOT, 'build')), 'pulsewake-replay')

RES_LABEL = (5, 45, 70, 15)
SCORE = (100, 115, 80, 25)
RANK = (100, 155, 80, 50)


def is_result(p):
    return count(p, RES_LABEL, GREEN) > 20 and count(p, HUD_PHASE, GREEN) == 0 and count(p, TRACK, 'r > 235 and g > 235 and b > 235') == 0


def crop(shot, rect):
    w, h, rgb = shot
    x0, y0, cw, ch = rect
    return b''.join(rgb[((y0 + y) * w + x0) * 3:((y0 + y) * w + x0 + cw) * 3] for y in range(ch))


def visible(s, element_id):
    return s.js('(function(){var e=document.getElementById(%r);if(!e)return false;'
                'for(var n=e;n;n=n.parentElement){if(n.hidden)return false;}'
                'var r=e.getBoundingClientRect();return r.width>0&&r.height>0;})()' % element_id)


def start(s, url, label):
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1, mobile=False)
    s.open(url)
    s.wait_gate(what='the gate')
    # A link is proved before it is offered: the gate says so meanwhile.
    s.wait_for('the end of the check', 60, lambda: not s.js(
        'document.getElementById("status").textContent').startswith('Checking'), every=0.1)
    said = s.js('document.getElementById("start").textContent')
    if said != label:
        raise Failure('the gate\'s button says %r, not %r' % (said, label))
    x, y, w, h = s.canvas_origin()
    s.click_page(x + 320, y + 240)


def wait_result(s, seconds, clicks=None):
    """Until the result screen shows; `clicks(elapsed)` is pressed on the canvas meanwhile."""
    end = time.time() + seconds
    t0 = time.time()
    while time.time() < end:
        if is_result(s.shot()):
            return
        if clicks:
            clicks(time.time() - t0)
        else:
            time.sleep(0.3)
    raise Failure('no result screen within %d s' % seconds)


def revealed(s):
    # Every line of the result shows one a second after it opens; all of them well within 8 s.
    time.sleep(8)
    return s.shot()


def same_result(shot, original, whose='the original\'s'):
    """A watched run's result screen against the run's own: its score and rank (both drawn), then
    every pixel."""
    for name, rect in (('score', SCORE), ('rank', RANK)):
        if crop(shot, rect) != crop(original, rect):
            raise Failure('the watched run\'s %s differs from %s on the result screen' % (name, whose))
        if count(shot, rect, 'r + g + b > 200') < 10:
            raise Failure('no %s drawn on the result screen' % name)
    if shot != original:
        raise Failure('the watched run\'s result screen differs from %s' % whose)


def check_preview(s):
    meta = s.js('(function(){var o={};document.querySelectorAll("meta[name],meta[property]").forEach('
                'function(m){o[m.getAttribute("name")||m.getAttribute("property")]=m.content;});'
                'var l=document.querySelector("link[rel=apple-touch-icon]");o.touch=l?l.href:"";return o;})()')
    for key in ('description', 'theme-color', 'og:title', 'og:description', 'og:image'):
        if not meta.get(key):
            raise Failure('no %s for a link preview' % key)
    for key in ('og:image', 'touch'):
        target = s.js('new URL(%r, location.href).href' % meta[key])
        status = s.js('fetch(%r).then(function(r){return r.status + " " + r.headers.get("Content-Type");})' % target)
        if not status.startswith('200 image/png'):
            raise Failure('the preview\'s %s (%s) answers %s' % (key, target, status))
    log('preview: %r, picture %s' % (meta['og:title'], meta['og:image']))


def play(s):
    """Easy, played by clicks to its result; returns the link, its summary and the result's picture."""
    start(s, s.url, 'Click to start')
    check_preview(s)
    s.wait_for('the title', 30, lambda: is_title(s.shot()), every=0.3)
    s.press(320, 240)
    s.wait_for('the selection', 10, lambda: is_selection(s.shot()), every=0.2)
    s.press(*EASY)
    s.wait_for('the mission', 10, lambda: is_mission(s.shot()), every=0.2)
    if visible(s, 'share-link') or visible(s, 'share-button'):
        raise Failure('a share link shows during the mission')
    log('mission on Easy: walking right, then back')

    def walk(elapsed):
        # Out to the goal (5920 px at 300 px a second, after the countdown), then home.
        s.press(630 if elapsed < 26 else 5, 240)
        time.sleep(0.4)
    wait_result(s, 120, walk)
    s.wait_for('the share link', 5, lambda: visible(s, 'share-link') and visible(s, 'share-button'))
    href = s.js('document.getElementById("share-link").href')
    button = s.js('document.getElementById("share-button").textContent')
    log('offered: %r, %s' % (button, href[:90] + '...'))
    m = re.match(r'Share this run \(Easy, (cleared|caught): score (\d+), rank ([A-Z]+)\)$', button)
    if not m:
        raise Failure('the share button says %r' % button)
    if not re.match(re.escape(run_links.link(s.url, '')) + r'[A-Za-z0-9_-]+$', href):
        raise Failure('the link %r is not this page with a run in its fragment' % href)
    shot = revealed(s)
    if not is_result(shot):
        raise Failure('the result screen went away')
    return href, m.groups(), shot


def prove(href, outcome, score, rank):
    if not os.access(REPLAY, os.X_OK):
        raise Failure('no native replay at %s' % REPLAY)
    done = subprocess.run([REPLAY, href], capture_output=True, text=True)
    log('pulsewake-replay: exit %d\n%s%s' % (done.returncode, done.stdout, done.stderr))
    figures = dict(line.split(None, 1) for line in done.stdout.splitlines() if line.strip())
    if done.returncode != 0 or figures.get('score') != score or figures.get('rank') != rank or \
            figures.get('outcome') != outcome or figures.get('difficulty') != 'Easy':
        raise Failure('pulsewake-replay gives %r for the link, the page said %s, score %s, rank %s' %
                      (figures, outcome, score, rank))


def watch(s, text, original):
    start(s, run_links.link(s.url, text), 'Watch a shared run: Easy')
    s.wait_for('the note that this is a shared run', 5, lambda: visible(s, 'share-note'))
    x, y, w, h = s.canvas_origin()
    nx, ny, nw, nh = s.js('(function(){var r=document.getElementById("share").getBoundingClientRect();'
                          'return [r.left, r.top, r.width, r.height];})()')
    if nx < x + w and x < nx + nw and ny < y + h and y < ny + nh:
        raise Failure('the note covers the picture')

    def meddle(elapsed):
        # The viewer clicks all over the field: none of it may count.
        s.press(int(elapsed * 97) % 640, 40 + int(elapsed * 53) % 400)
        time.sleep(0.3)
    wait_result(s, 120, meddle)
    same_result(revealed(s), original)
    log('the watched result is the original\'s, pixel for pixel (its score and rank too)')
    s.press(320, 240)
    s.wait_for('the title after the watched result', 10, lambda: is_title(s.shot()), every=0.2)
    if s.js('location.hash'):
        raise Failure('the fragment stays after the watched run: %r' % s.js('location.hash'))
    if visible(s, 'share-note'):
        raise Failure('the shared-run note stays on the viewer\'s own game')


def refused(s, text, code):
    start_text = 'Play Pulsewake'
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1, mobile=False)
    s.open(run_links.link(s.url, text))
    s.wait_gate(what='the gate')
    status = s.js('document.getElementById("status").textContent')
    said = s.js('document.getElementById("start").textContent')
    refusal, words = s.js('[%s, pulsewake.run.error()]' % run_links.REFUSAL)
    if refusal != code or said != start_text:
        raise Failure('a bad link is refused as %r, not %r; its gate says %r with %r'
                      % (refusal, code, status, said))
    if not words or not status.startswith(words):
        raise Failure('a bad link\'s gate says %r, not the game\'s reason %r' % (status, words))
    log('gate: %s, %r' % (refusal, status))
    x, y, w, h = s.canvas_origin()
    s.click_page(x + 320, y + 240)
    s.wait_for('the title behind a bad link', 30, lambda: is_title(s.shot()), every=0.3)
    s.press(320, 240)
    s.wait_for('the selection behind a bad link', 10, lambda: is_selection(s.shot()), every=0.2)
    if s.js('location.hash'):
        raise Failure('the bad fragment stays in the address')
    if s.console_errors:
        raise Failure('console errors: %r' % s.console_errors)


def test():
    browser.require(DIST)
    with browser.Session(DIST, subpath='games/pulsewake/') as s:
        href, (outcome, score, rank), original = play(s)
    prove(href, outcome, score, rank)
    text = run_links.text_of(href)
    with browser.Session(DIST, subpath='elsewhere/') as s:
        watch(s, text, original)
    # Each in a page of its own: a new fragment alone would not load the page again.
    for bad, code in ((run_links.damaged(text), 'CrcMismatch'), (run_links.newer_version(), 'NewerVersion')):
        with browser.Session(DIST) as s:
            refused(s, bad, code)


if __name__ == '__main__':
    session.main(test, 'a run played by clicks, shared, proved on the command line and watched to the same result')
