#!/usr/bin/python3
"""Links to shared runs that the page must prove, or refuse, before the game plays them, in headless
Chromium. The runs are the recorded games' own links (tests/data/*.replay, through the
WebAssembly pulsewake-replay under Node).

  refused    links the verifier refuses: one ending before its first play pass, one of 10 hours
             with no click (its mission never ends as it says), a 2,000,000-character one, a
             damaged one and one from a newer version: each is refused on the gate (the game's
             refusal code, or for the 10-hour one the proof's answer, with the game's reason in
             words) and never offered for watching, not even while it is checked; the link stays in the address until the
             player plays (a newer version's survives a reload; one of megabytes goes at once);
             the game behind it plays.
  slashes    the page at http://host//path/: a sound link is watched to its result, which offers
             this page's link; the title follows with the link dropped, then the player's own game,
             whose mission shows no share offer of the run before; a damaged link's start button
             still starts the game.
  pasted     links pasted into the open tab: on the gate (a damaged one named, then a sound one
             offered); while a shared run plays (it plays on, nothing offered); "Stop watching"
             goes to the title, where the pasted run is offered, watched, and stopped again, with
             the player's own game after it.
  too_long   a mission too long to share (the game's answer stood in for: a real one takes over
             8000 clicks) says so where the share button would be, and offers no link.

The time the page took to prove the 10-hour link is printed (PULSEWAKE_SHARE_TIMES=1 prints it for
every link); it is not judged here.
"""
import base64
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

WEB_BUILD = os.environ.get('PULSEWAKE_WEB_BUILD_DIR', os.path.join(ROOT, 'build-web'))
RES_LABEL = (5, 45, 70, 15)

ENDS_BEFORE_PLAY = 'AQAAAAAAAAD334ip'
TEN_HOURS = 'AQAAAAAAwPVBADEiaCA'  # 1,080,000 passes, no click: the mission goes on past its end


_links = []


def recorded_links():
    """The links pulsewake-replay prints beside each mission of the recorded games."""
    if _links:
        return _links
    replay = os.path.join(WEB_BUILD, 'pulsewake-replay.js')
    if not os.path.isfile(replay):
        session.skip_or_fail('no WebAssembly replay at %s (bash tools/build-web.sh)' % replay)
    links = []
    for name in ('easy_clear.replay', 'cycle.replay'):
        out = subprocess.run(['node', replay, os.path.join(ROOT, 'tests', 'data', name)],
                             capture_output=True, text=True).stdout
        links += run_links.texts_in(out)
    if len(links) < 2:
        raise Failure('the recorded games give %d links, not two or more' % len(links))
    _links.extend(links)
    return _links


def difficulty(text):
    """The difficulty a link names (its second byte), as the gate words it."""
    raw = base64.urlsafe_b64decode(text[:4] + '==')
    return ('Easy', 'Normal', 'Hard', 'Extra', 'CantClear')[raw[1]]


def is_result(p):
    return count(p, RES_LABEL, GREEN) > 20 and count(p, HUD_PHASE, GREEN) == 0 and \
        count(p, TRACK, 'r > 235 and g > 235 and b > 235') == 0


def visible(s, element_id):
    return s.js('(function(){var e=document.getElementById(%r);if(!e)return false;'
                'for(var n=e;n;n=n.parentElement){if(n.hidden)return false;}'
                'var r=e.getBoundingClientRect();return r.width>0&&r.height>0;})()' % element_id)


def click_element(s, element_id):
    x, y = s.js('(function(){var r=document.getElementById(%r).getBoundingClientRect();'
                'return [r.left + r.width / 2, r.top + r.height / 2];})()' % element_id)
    s.click_page(x, y)


def load(s, url):
    """A fresh load of url (a page with only another fragment would not load again)."""
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1, mobile=False)
    s.open('about:blank')
    s.wait_for('a blank page', 10, lambda: s.js('location.href') == 'about:blank')
    s.open(url)
    s.wait_gate(what='the gate')


def verdict(s, seconds=180):
    """The gate once the check is over: (status, button). Never "Watch" while it checks."""
    def settled():
        status, label = s.js('[document.getElementById("status").textContent,'
                             ' document.getElementById("start").textContent]')
        if status.startswith('Checking'):
            if label.startswith('Watch'):
                raise RuntimeError('the gate offers %r while it checks the run' % label)
            return None
        return status, label
    try:
        return s.wait_for('the end of the check', seconds, settled, every=0.05)
    except RuntimeError as e:
        raise Failure(str(e))


def proof_times(s):
    """(the worker's own ms, ms from the page's start to the answer, ms to the gate)."""
    return s.js('(function(){var p=performance.getEntriesByName("pulsewake-proved")[0],'
                'g=performance.getEntriesByName("pulsewake-gate")[0];'
                'return [p && p.detail ? p.detail.ms : null, p ? Math.round(p.startTime) : null,'
                ' g ? Math.round(g.startTime) : null];})()')


def start_game(s):
    x, y, w, h = s.canvas_origin()
    s.click_page(x + 320, y + 240)


def own_game(s, then_mission=False):
    """From the title: the player's own clicks reach the selection (and a mission on Easy)."""
    s.wait_for('the title', 30, lambda: is_title(s.shot()), every=0.2)
    s.press(320, 240)
    s.wait_for('the selection, by the player\'s own click', 10, lambda: is_selection(s.shot()), every=0.2)
    if then_mission:
        s.press(*EASY)
        s.wait_for('the player\'s own mission', 10, lambda: is_mission(s.shot()), every=0.2)


def watch_offered(s, page, text):
    load(s, run_links.link(page, text))
    status, label = verdict(s)
    if label != 'Watch a shared run: ' + difficulty(text) or status:
        raise Failure('a sound link\'s gate says %r with %r' % (status, label))


def case_refused(s):
    text = recorded_links()[0]
    # The link, the game's refusal code ('' where the game's reader takes it and the proof refuses
    # it), and whether the link stays in the address until the player chooses (one of megabytes
    # goes at once).
    table = [
        (ENDS_BEFORE_PLAY, 'EndsBeforeFirstPass', True),
        (TEN_HOURS, '', True),
        ('A' * 2000000, 'TooLong', False),
        (run_links.damaged(text), 'CrcMismatch', True),
        (run_links.newer_version(), 'NewerVersion', True),
    ]
    for run, code, kept in table:
        load(s, run_links.link(s.url, run))
        status, label = verdict(s)
        refusal, words = s.js('[%s, pulsewake.run.error()]' % run_links.REFUSAL)
        proved, answered, gate = proof_times(s)
        shown = run if len(run) < 40 else run[:20] + '...(%d characters)' % len(run)
        log('%s: %r %r' % (shown, refusal, status))
        if run == TEN_HOURS or os.environ.get('PULSEWAKE_SHARE_TIMES'):
            log('  proof: %s ms in the worker, answered %s ms after the page began, gate at %s ms'
                % (proved, answered, gate))
        if refusal != code:
            raise Failure('the game refused %s as %r, not %r' % (shown, refusal, code))
        # The player reads the reason: the game's own words for its refusal, the proof's where the
        # game took the link (and the worker answered: it was proved, not left unchecked).
        if code and status != words + '\nYou can play the game instead.':
            raise Failure('the gate of %s says %r, not the game\'s reason %r' % (shown, status, words))
        if not code and (not status.endswith('\nYou can play the game instead.') or
                         not s.js(run_links.PROVED)):
            raise Failure('the gate of %s says %r without the proof\'s answer' % (shown, status))
        if label != 'Play Pulsewake':
            raise Failure('the gate of %s offers %r' % (shown, label))
        if s.js('location.hash.length') != (len(run_links.link('', run)) if kept else 0):
            raise Failure('the refused link %s %s the address before the player chose'
                          % (shown, 'left' if kept else 'stays in'))
        if code == 'NewerVersion':
            # Reloading is what the message asks for: the link is still there to be read again.
            s.js('location.reload()')
            s.wait_for('the page again', 10, lambda: s.js('document.getElementById("start").hidden'))
            s.wait_gate(what='the gate after a reload')
            verdict(s)
            again = s.js(run_links.REFUSAL)
            if again != code:
                raise Failure('after a reload the newer version\'s link is refused as %r' % again)
        start_game(s)
        own_game(s)
        if s.js('location.hash'):
            raise Failure('the refused link %s stays in the address of the player\'s game' % shown)


def at_slashes(s):
    """The page's address with its path starting with two slashes."""
    return re.sub(r'^(http://[^/]+)/', r'\1//', s.url)


def case_slashes(s):
    text = recorded_links()[0]
    page = at_slashes(s)
    load(s, run_links.link(page, run_links.damaged(text)))
    status, label = verdict(s)
    refusal = s.js(run_links.REFUSAL)
    if refusal != 'CrcMismatch' or label != 'Play Pulsewake':
        raise Failure('at %s a damaged link is refused as %r, its gate saying %r with %r'
                      % (page, refusal, status, label))
    start_game(s)
    own_game(s)
    log('at %s: a damaged link is named, and the start button starts the game' % page)

    watch_offered(s, page, text)
    start_game(s)
    s.wait_for('the watched mission', 20, lambda: is_mission(s.shot()), every=0.2)
    s.wait_for('the watched run\'s result', 120, lambda: is_result(s.shot()), every=0.5)
    s.wait_for('the share link', 5, lambda: visible(s, 'share-link'))
    href = s.js('document.getElementById("share-link").href')
    if href != run_links.link(page, text):
        raise Failure('the result offers %r, not this page\'s link to the run' % href)
    time.sleep(8)  # every line of the result shown
    s.press(320, 240)
    s.wait_for('the title after the watched result', 10, lambda: is_title(s.shot()), every=0.2)
    if s.js('location.href') != page:
        raise Failure('after the watched run the address is %r, not %r' % (s.js('location.href'), page))
    own_game(s, then_mission=True)
    for element in ('share-button', 'share-link', 'share-note', 'share-stop'):
        if visible(s, element):
            raise Failure('#%s still shows in the player\'s own mission' % element)
    log('watched to its result at %s; the title and the player\'s own mission followed' % page)


def case_pasted(s):
    links = recorded_links()
    first, second = links[0], next(t for t in links[1:] if t != links[0])
    load(s, s.url)
    s.js('location.hash = %r' % run_links.link('', run_links.damaged(first)))
    s.wait_for('the pasted damaged link refused', 10, lambda: s.js(
        '%s === "CrcMismatch" && document.getElementById("status").textContent' % run_links.REFUSAL))
    s.js('location.hash = %r' % run_links.link('', first))
    status, label = verdict(s)
    if label != 'Watch a shared run: Easy' or status:
        raise Failure('a sound link pasted on the gate gives %r with %r' % (status, label))
    start_game(s)
    s.wait_for('the watched mission', 20, lambda: is_mission(s.shot()), every=0.2)
    if not (visible(s, 'share-note') and visible(s, 'share-stop')):
        raise Failure('no note and no "Stop watching" while a shared run plays')

    # Another link while the run plays: it plays on, nothing else offered.
    s.js('location.hash = %r' % run_links.link('', second))
    time.sleep(3)
    if visible(s, 'share-watch') or not visible(s, 'share-note') or not is_mission(s.shot()):
        raise Failure('a link pasted while a shared run plays changed what plays')
    click_element(s, 'share-stop')
    s.wait_for('the title after "Stop watching"', 10, lambda: is_title(s.shot()), every=0.2)
    if visible(s, 'share-note') or visible(s, 'share-stop'):
        raise Failure('the shared run\'s note stays after "Stop watching"')
    offer = s.wait_for('the pasted run offered on the title', 60, lambda: visible(s, 'share-watch') and s.js(
        'document.getElementById("share-watch").textContent'))
    log('on the title the pasted run is offered: %r' % offer)
    if not offer.startswith('Watch a shared run: '):
        raise Failure('the title offers %r' % offer)

    click_element(s, 'share-watch')
    s.wait_for('the pasted run\'s mission', 20, lambda: is_mission(s.shot()), every=0.2)
    s.wait_for('the note of the pasted run', 5, lambda: visible(s, 'share-note') and visible(s, 'share-stop'))
    time.sleep(2)
    click_element(s, 'share-stop')
    s.wait_for('the title after stopping again', 10, lambda: is_title(s.shot()), every=0.2)
    if s.js('location.hash'):
        raise Failure('the stopped run stays in the address: %r' % s.js('location.hash'))
    own_game(s, then_mission=True)


# The game's answer for a mission whose link would be too long, stood in for around the real one.
TOO_LONG = '''(function () {
  var run = pulsewake.run, link = run.link;
  run.link = function () { link(); return ''; };
  run.error = function () { return 'This run is too long to share.'; };
})()'''


def case_too_long(s):
    # The shortest recorded mission: caught on CantClear within a second.
    watch_offered(s, s.url, min(recorded_links(), key=len))
    s.js(TOO_LONG)
    start_game(s)
    s.wait_for('the watched run\'s result', 120, lambda: is_result(s.shot()), every=0.5)
    said = s.wait_for('the words where the share button would be', 5, lambda: visible(s, 'share-said') and s.js(
        'document.getElementById("share-said").textContent'))
    if said != 'This run is too long to share.':
        raise Failure('the result says %r' % said)
    if visible(s, 'share-button') or visible(s, 'share-link'):
        raise Failure('a run too long to share is offered all the same')


CASES = [
    ('refused', case_refused),
    ('slashes', case_slashes),
    ('pasted', case_pasted),
    ('too_long', case_too_long),
]


def test():
    browser.require(DIST)
    recorded_links()
    return browser.run_cases(DIST, CASES, sys.argv[1:])


if __name__ == '__main__':
    session.main(test, 'shared runs are proved before they are offered, at any address, pasted or stopped',
                 sys.argv[1:])
