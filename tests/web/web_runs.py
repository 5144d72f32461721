#!/usr/bin/python3
"""The player's own runs, kept by the page in the browser's storage, in headless Chromium with the
player's calendar fixed as in web_today.py (17 December 2026):

  - keeps: a store holding a best run on Easy, the mission of the 16th and one of 40 days before is
    listed on the start cover without the old day, from the page's script on; today's mission
    played to its result joins the list and the store (its link, score and rank as the share offer
    gives them; the old day dropped), the list beside the game at each size (the header, or below
    the game), never over the picture; after a reload the cover lists all three, an entry's Share
    offers its link, and its Watch plays it to the player's result, pixel for pixel, keeping
    nothing new; a mission from the selection is kept as the best of its difficulty, and its Watch
    beside the game plays it again; "Forget my runs" empties the list and the store, for good; a
    shared run watched from its link is not kept;
  - damaged: a store of garbage, one of wrong types, one of a newer version (left as it is) and a
    storage that throws on every call each leave the list hidden and the game playable;
  - full: a store that reads but refuses every write shows its runs until a result needs writing;
    then the list hides and the result is offered as usual.
Every case ends with no error on the console.
"""
import datetime
import json
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'lib'))
sys.path.insert(0, HERE)
import browser  # noqa: E402
import run_links  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402
from web_share import is_result, revealed, same_result, start, visible, wait_result  # noqa: E402
from web_today import DAY, FIXED_DATE, ZONE, click_today, play_through, to_title  # noqa: E402

KEY = 'pulsewake.runs'
SOME_RUN = 'AQBRPsfzAAAA'  # any text of a run's alphabet: these entries are only listed
STORED = 'localStorage.getItem(%s)' % json.dumps(KEY)

# What the page shows of its list: whether it shows, where it sits, and each entry's words and
# buttons ([words, accessible name, disabled]).
LIST = '''(function () {
  var box = document.getElementById("your-runs");
  var shown = !box.hidden && box.getClientRects().length > 0;
  for (var n = box; n && shown; n = n.parentElement) if (n.hidden) shown = false;
  var r = box.getBoundingClientRect();
  var home = box.closest("#cover, header, body");
  return { shown: shown, home: home.id || home.tagName.toLowerCase(),
           rect: [r.left, r.top, r.width, r.height],
           items: [].map.call(box.querySelectorAll("ul > li"), function (li) {
             return { words: li.querySelector("span").textContent,
                      buttons: [].map.call(li.querySelectorAll("button"), function (b) {
                        return [b.textContent, b.getAttribute("aria-label"), b.disabled]; }) }; }) };
})()'''


# Where the list sits beside the game: in the header where it leaves the how-to room (beside the
# share offer of the result), otherwise below the game (a window too narrow for all of it, a phone
# upright, a phone on its side).
SIZES = ((1800, 900, 'header'), (1024, 600, 'body'), (400, 800, 'body'), (800, 400, 'body'))


def entry(difficulty, label, score, rank, run=SOME_RUN):
    return {'run': run, 'difficulty': difficulty, 'label': label, 'cleared': score > 0,
            'score': score, 'rank': rank, 'date': '2026-12-01'}


def iso(day):
    return day.isoformat()


def listed(s):
    return s.js(LIST)


def stored(s):
    text = s.js(STORED)
    return None if text is None else json.loads(text)


def open_with(s, before=''):
    s.call('Emulation.setTimezoneOverride', timezoneId=ZONE)
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1, mobile=False)
    s.open(s.url, before=FIXED_DATE % (DAY.year, DAY.month, DAY.day) + before)
    s.wait_gate()


def reload(s):
    s.js('window.pwBeforeReload = true')
    s.call('Page.reload')
    s.wait_for('the page loaded again', 30, lambda: not s.js('!!window.pwBeforeReload'))
    s.wait_gate()


def click_button(s, selector):
    """A real click on the button that `selector` (a CSS selector) picks, scrolled into view."""
    rect = s.js('(function(){var b=document.querySelector(%s);if(!b)return null;'
                'b.scrollIntoView({block:"nearest"});var r=b.getBoundingClientRect();'
                'return [r.left,r.top,r.width,r.height];})()' % json.dumps(selector))
    if not rect:
        raise Failure('no button %s on the page' % selector)
    s.click_page(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)


def named(prefix):
    return '#your-runs li button[aria-label^=%s]' % json.dumps(prefix)


def beside(rect, picture):
    """Whether two rectangles [left, top, width, height] leave each other alone."""
    (x, y, w, h), (px, py, pw, ph) = rect, picture
    return x >= px + pw or px >= x + w or y >= py + ph or py >= y + h


def words_of(items):
    return [item['words'] for item in items]


def check_entries(s, want, where):
    """The list shows the entries `want` (their words, in order), each with its Watch and Share
    buttons named after it (its difficulty or day, and its rank), inside `where` (an element's id
    or tag)."""
    def there():
        now = listed(s)
        return now if now['shown'] and words_of(now['items']) == want else None
    shown = s.wait_for('the list of %d runs' % len(want), 10, there)
    if shown['home'] != where:
        raise Failure('the list sits in %r, not %r' % (shown['home'], where))
    for item in shown['items']:
        (watch, watch_name, off), (share, share_name, _) = item['buttons']
        if (watch, share) != ('Watch', 'Share') or off:
            raise Failure('the entry %r has the buttons %r' % (item['words'], item['buttons']))
        title, rank = item['words'].split(':')[0], item['words'].rsplit(' ', 1)[1]
        for verb, name in (('Watch', watch_name), ('Share', share_name)):
            if not (name or '').startswith(verb + ' your ') or title not in name or \
                    not name.endswith('rank %s)' % rank):
                raise Failure('the %s button of %r is named %r' % (verb, item['words'], name))
    return shown


def day_words(day, level):
    return '%d %s, %s' % (day.day, day.strftime('%B'), level)


def keeps(s):
    yesterday, old = DAY - datetime.timedelta(days=1), DAY - datetime.timedelta(days=40)
    seeded = {'version': 1, 'best': {'0': entry(0, 'Easy', 893, 'A')},
              'days': {iso(yesterday): entry(1, 'Normal', 0, 'F'), iso(old): entry(2, 'Hard', 512, 'B')}}
    # How many runs the list holds once the page's script has run, before anything loads: the
    # entries are in place from the first paint the script decides, so they never move the cover.
    open_with(s, 'document.addEventListener("DOMContentLoaded", function () {'
                 ' window.pwListedAtLoad = document.querySelectorAll("#your-runs li").length; });')
    if listed(s)['shown']:
        raise Failure('a page with no store lists runs')
    s.js('localStorage.setItem(%s, %s)' % (json.dumps(KEY), json.dumps(json.dumps(seeded))))
    reload(s)
    kept = ['Easy: 893, rank A', day_words(yesterday, 'Normal') + ': caught, rank F']
    check_entries(s, kept, 'cover')
    if s.js('window.pwListedAtLoad') != len(kept):
        raise Failure('the page\'s script left %r entries for later' % s.js('window.pwListedAtLoad'))
    log('  cover: %r (the day 40 days back left out)' % kept)

    click_today(s)
    text, _ = play_through(s, DAY)
    offer = s.js('document.getElementById("share-button").textContent')
    m = re.match(r'Share this run \(Hard, (cleared|caught): score (\d+), rank ([A-Z]+)\)$', offer)
    if not m:
        raise Failure('the share offer says %r' % offer)
    cleared, score, rank = m.group(1) == 'cleared', int(m.group(2)), m.group(3)
    mine = day_words(DAY, 'Hard') + ': %s, rank %s' % (score if cleared else 'caught', rank)
    for width, height, home in SIZES:
        s.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=1,
               mobile=False)
        s.wait_for('the list in %s beside the picture at %dx%d' % (home, width, height), 5,
                   lambda: (lambda now: now['home'] == home and beside(now['rect'], s.canvas_origin()))(listed(s)))
        check_entries(s, [kept[0], mine, kept[1]], home)
    # Back to the size the run is watched at, for its result's picture.
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1, mobile=False)
    store = stored(s)
    day = store['days'].get(iso(DAY), {})
    if (store['version'], day.get('run'), day.get('score'), day.get('rank'), day.get('cleared'),
            day.get('difficulty'), day.get('date')) != (1, text, score, rank, cleared, 2, iso(DAY)):
        raise Failure('the store keeps %r for the run %s…, score %d, rank %s'
                      % (day, text[:20], score, rank))
    if iso(old) in store['days'] or store['best'] != seeded['best']:
        raise Failure('the store after the result: %r' % store)
    log('  result: %r listed at each size, kept in %d bytes' % (mine, len(s.js(STORED))))
    original = revealed(s)
    to_title(s)

    reload(s)
    check_entries(s, [kept[0], mine, kept[1]], 'cover')
    before = s.js(STORED)
    click_button(s, named('Share your best run of the mission of 17 December'))
    said = s.wait_for('the share offer\'s word', 5,
                      lambda: s.js('document.getElementById("share-said").textContent'))
    link = run_links.link(s.url, text)
    if said.startswith('Link copied'):
        got = s.js('Promise.race([navigator.clipboard.readText().catch(function () { return null; }),'
                   ' new Promise(function (done) { setTimeout(done, 2000, null); })])')
        if got is not None and got != link:
            raise Failure('the clipboard holds %r, not the run\'s link' % got)
    else:
        shown = s.js('document.getElementById("share-link").href')
        if shown != link or not visible(s, 'share-link'):
            raise Failure('Share says %r but the page links %r' % (said, shown))
    if not s.js('document.getElementById("start").hidden === false'):
        raise Failure('Share on the cover started the game')
    log('  Share on the cover: %r' % said)

    click_button(s, named('Watch your best run of the mission of 17 December'))
    s.wait_for('the note that a run is watched', 20, lambda: visible(s, 'share-note'))
    wait_result(s, 150)
    same_result(revealed(s), original, 'the player\'s')
    if s.js(STORED) != before:
        raise Failure('watching a run changed the store')
    log('  Watch from the cover plays to the player\'s result, pixel for pixel; the store is unchanged')
    to_title(s)

    # A mission of the selection is the best of its difficulty (CantClear: caught at once).
    s.press(320, 240)
    s.wait_for('the selection', 10, lambda: screens.is_selection(s.shot()), every=0.2)
    s.press(*screens.EXTREME)
    wait_result(s, 120, lambda elapsed: (s.press(630, 240), time.sleep(0.4)))
    s.wait_for('the share link', 5, lambda: visible(s, 'share-link'))
    extreme = run_links.text_of(s.js('document.getElementById("share-link").href'))
    check_entries(s, [kept[0], 'CantClear: caught, rank F', mine, kept[1]], 'body')
    best = stored(s)['best'].get('4', {})
    if (best.get('run'), best.get('difficulty'), best.get('label')) != (extreme, 4, 'CantClear'):
        raise Failure('the store keeps %r as the best on CantClear' % best)
    log('  a mission from the selection: listed and kept as the best on CantClear')
    # Watched from the list beside the game, on its own result.
    original, before = revealed(s), s.js(STORED)
    click_button(s, named('Watch your best run on CantClear'))
    s.wait_for('the note that a run is watched', 20, lambda: visible(s, 'share-note'))
    s.wait_for('the watched mission in place of the result', 10, lambda: not is_result(s.shot()), every=0.1)
    wait_result(s, 60)
    if revealed(s) != original or s.js(STORED) != before:
        raise Failure('the run watched from beside the game ends on another result, or was kept')
    log('  Watch beside the game plays it again to its result, keeping nothing new')
    to_title(s)

    click_button(s, '#your-runs-forget')
    s.wait_for('the list hidden', 5, lambda: not listed(s)['shown'])
    if s.js(STORED) is not None:
        raise Failure('"Forget my runs" leaves %r' % s.js(STORED))
    reload(s)
    if listed(s)['shown'] or s.js(STORED) is not None:
        raise Failure('the runs forgotten come back after a reload')
    log('  "Forget my runs": the list and the store are empty, after a reload too')

    # Someone else's run, watched from its link, is not the player's to keep.
    start(s, run_links.link(s.url, text), 'Watch a run of the mission of 17 December: Hard')
    wait_result(s, 150)
    s.wait_for('the share link of the watched run', 5, lambda: visible(s, 'share-link'))
    if s.js(STORED) is not None or listed(s)['shown']:
        raise Failure('a shared run watched was kept as the player\'s: %r' % s.js(STORED))
    log('  a shared run watched from its link is not kept')


# Storage that throws on every call, as some private windows' does: its methods and the getter.
THROWING = '''
(function () {
  function refuse() { throw new DOMException('The operation is insecure.', 'SecurityError'); }
  ['getItem', 'setItem', 'removeItem', 'clear', 'key'].forEach(function (name) {
    Storage.prototype[name] = refuse;
  });
  Object.defineProperty(window, 'localStorage', { get: refuse, configurable: true });
})();'''

DAMAGED = (
    ('garbage', '{"version":1,"best":{"0":'),
    ('wrong types', '{"version":1,"best":{"0":{"run":7,"difficulty":"0"}},"days":[]}'),
    ('a day that is not one', '{"version":1,"best":{},"days":{"yesterday":%s}}'
     % json.dumps(entry(1, 'Normal', 10, 'F'))),
    ('newer version', '{"version":2,"runs":[{"run":"AQBR"}]}'),
)


def playable(s, what):
    if listed(s)['shown']:
        raise Failure('the list shows with %s' % what)
    click_button(s, '#start')
    s.wait_for('the title with %s' % what, 30, lambda: screens.is_title(s.shot()), every=0.3)
    s.press(320, 240)
    s.wait_for('the selection with %s' % what, 10, lambda: screens.is_selection(s.shot()), every=0.2)
    if listed(s)['shown']:
        raise Failure('the list shows in the game with %s' % what)


def damaged(name, text):
    def test(s):
        open_with(s, 'localStorage.setItem(%s, %s);' % (json.dumps(KEY), json.dumps(text)))
        playable(s, 'a store of %s' % name)
        if s.js(STORED) != text:
            raise Failure('the page changed a store it could not read: %r' % s.js(STORED))
        log('  %s: list hidden, the game plays, the store left as it was' % name)
    return test


def throwing(s):
    open_with(s, THROWING)
    playable(s, 'storage that throws')
    log('  storage that throws on every call: list hidden, the game plays')


def full(s):
    seeded = {'version': 1, 'best': {'1': entry(1, 'Normal', 640, 'C')}, 'days': {}}
    refuse = ('(function(){var s=%s;localStorage.setItem(%s, s);'
              'function full(){throw new DOMException("The quota has been exceeded.","QuotaExceededError");}'
              'Storage.prototype.setItem=full;Storage.prototype.removeItem=full;})();'
              % (json.dumps(json.dumps(seeded)), json.dumps(KEY)))
    open_with(s, refuse)
    check_entries(s, ['Normal: 640, rank C'], 'cover')
    click_today(s)
    play_through(s, DAY)
    s.wait_for('the list hidden once the result could not be kept', 5, lambda: not listed(s)['shown'])
    if not visible(s, 'share-button'):
        raise Failure('no share offer for the result a full store could not keep')
    log('  a full store: listed until the result, then hidden; the result offered as usual')


def test():
    browser.require(DIST)
    cases = [('keeps', keeps), ('throwing', throwing), ('full', full)]
    cases[1:1] = [('damaged: ' + name, damaged(name, text)) for name, text in DAMAGED]
    return browser.run_cases(DIST, cases, sys.argv[1:])


if __name__ == '__main__':
    session.main(test, 'the page keeps the player\'s best runs and lists them, watched and shared; '
                 'forgotten at a click; a damaged, refusing or full store leaves the game playable',
                 sys.argv[1:])
