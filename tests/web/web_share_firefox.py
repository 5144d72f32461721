#!/usr/bin/python3
"""A shared run in Firefox ESR (headless): the link of the stored clear on Easy, as the native
pulsewake-replay prints it beside the mission's result, played to its result in the page, which
then offers the very same link and names the same score and rank as the native replay. A link of ten
hours without a click, whose mission never ends as it says, is refused on the gate once Firefox's
worker has watched it."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import firefox  # noqa: E402
import run_links  # noqa: E402
import session  # noqa: E402
from browser import count, Failure  # noqa: E402
from screens import GREEN, HUD_PHASE, is_mission  # noqa: E402
from session import DIST, ROOT  # noqa: E402

REPLAY = os.path.join(os.environ.get('PULSEWAKE_BUILD_DIR', os.path.join(ROOT, 'build')), 'pulsewake-replay')
RES_LABEL = (5, 45, 70, 15)
TEN_HOURS = 'AQAAAAAAwPVBADEiaCA'  # 1,080,000 passes, no click


def test():
    firefox.require(DIST, webgl=False)
    if not os.access(REPLAY, os.X_OK):
        raise Failure('no native replay at %s' % REPLAY)
    recorded = subprocess.run([REPLAY, os.path.join(ROOT, 'tests/data/easy_clear.replay')],
                              capture_output=True, text=True).stdout
    text = run_links.texts_in(recorded)[0]
    native = subprocess.run([REPLAY, run_links.link('', text)], capture_output=True, text=True).stdout
    figures = dict(line.split(None, 1) for line in native.splitlines() if line.strip())
    want = 'Easy, %s: score %s, rank %s' % (figures['outcome'], figures['score'], figures['rank'])
    with firefox.Session(DIST, webgl=False) as f:
        f.open(run_links.link(f.url, text))
        f.wait_for('the gate', 60, lambda: f.js(
            '!!document.getElementById("start") && !document.getElementById("start").hidden'))
        # A link is proved before it is offered: the gate says so meanwhile.
        f.wait_for('the end of the check', 60, lambda: not f.js(
            'document.getElementById("status").textContent').startswith('Checking'))
        label = f.js('document.getElementById("start").textContent')
        if label != 'Watch a shared run: Easy':
            raise Failure('the gate says %r' % label)
        x, y, w, h = f.canvas_rect()
        f.click_page(x + w / 2, y + h / 2)
        f.wait_for('the mission', 20, lambda: is_mission(f.shot()), every=0.3)
        f.wait_for('the result', 90, lambda: count(f.shot(), RES_LABEL, GREEN) > 20 and
                   count(f.shot(), HUD_PHASE, GREEN) == 0, every=0.5)
        f.wait_for('the share link', 5, lambda: f.js(
            '!document.getElementById("share-link").hidden'))
        offered = f.js('document.getElementById("share-link").href')
        said = f.js('document.getElementById("share-button").textContent')
        print('Firefox offers %r: %s...' % (said, offered[:80]))
        if said != 'Share this run (%s)' % want:
            raise Failure('Firefox\'s result is %r, the native replay\'s %r' % (said, want))
        if run_links.text_of(offered) != text:
            raise Failure('the run watched in Firefox gives another link than the one it played')

        # Ten hours without a click: the mission never ends as the link says. Firefox's worker
        # proves it so before anything is offered.
        f.open('about:blank')
        f.open(run_links.link(f.url, TEN_HOURS))
        f.wait_for('the gate', 60, lambda: f.js(
            '!!document.getElementById("start") && !document.getElementById("start").hidden'))
        status = f.wait_for('the end of the check', 180, lambda: f.js(
            '(function(){var s=document.getElementById("status").textContent,'
            'b=document.getElementById("start").textContent;'
            'if (/^Watch/.test(b)) return "OFFERED " + b;'
            'return /^Checking/.test(s) ? "" : s;})()'), every=0.1)
        times = f.js('(function(){var p=performance.getEntriesByName("pulsewake-proved")[0],'
                     'g=performance.getEntriesByName("pulsewake-gate")[0];'
                     'return [p && p.detail ? p.detail.ms : null, p ? Math.round(p.startTime) : null,'
                     ' g ? Math.round(g.startTime) : null];})()')
        print('Firefox, the 10-hour link: %r\n  proof: %s ms in the worker, answered %s ms after '
              'the page began, gate at %s ms' % (status, times[0], times[1], times[2]))
        # The game's reader takes the link; the proof's answer refuses it.
        refusal, proved = f.js('[%s, %s]' % (run_links.REFUSAL, run_links.PROVED))
        if status.startswith('OFFERED') or refusal != '' or not proved:
            raise Failure('Firefox\'s gate for the 10-hour link says %r (the game\'s refusal %r, '
                          'proved %r)' % (status, refusal, proved))


if __name__ == '__main__':
    session.main(test, 'Firefox plays a shared run to the native replay\'s result and offers the same link')
