#!/usr/bin/python3
"""Today's mission in headless Chromium, with the player's calendar fixed by the test: 17 December
2026, a Thursday, at 06:00 in a time zone 14 hours ahead of UTC (so a page that took the date in UTC
would name the 16th).

  - first profile: the start cover offers "Today's mission: Hard" as a button; its click starts the
    game straight into that mission's countdown; walked to its result, the share link is a version
    2 link naming the day, with Hard and a random state; a click on the result goes to the title,
    and the button is then among the page's controls in the header;
  - second profile: the game started from the gate, today's mission from the header's button gives
    a link with the same difficulty and state; the date moved on to the 18th (a Friday), the button
    names Normal once the title shows, and its try links the 18th with another state;
  - third profile: the first profile's link names the day on the gate ("Watch a run of the mission
    of 17 December: Hard") and plays to the first profile's result, pixel for pixel.
"""
import datetime
import os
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

ZONE = 'Pacific/Kiritimati'  # UTC+14
DAY = datetime.date(2026, 12, 17)
EPOCH = datetime.date(1970, 1, 1)
# The difficulty by the day of the week, Monday first, as the README gives the rule.
WEEK = ('Easy', 'Normal', 'Hard', 'Hard', 'Normal', 'Extra', 'Easy')
LEVELS = ('Easy', 'Normal', 'Hard', 'Extra')  # the difficulties' numbers in a link

# The page's clock at 06:00 of a day the test sets (window.__pwDay(y, m, d)), running on from there;
# Date.now() and dates the page builds itself are left as they are.
FIXED_DATE = '''(function () {
  var Real = Date, shift = 0;
  window.__pwDay = function (y, m, d) { shift = new Real(y, m - 1, d, 6).getTime() - Real.now(); };
  function Day() {
    if (!(this instanceof Day)) return new Real(Real.now() + shift).toString();
    if (arguments.length) {
      return new (Function.prototype.bind.apply(Real, [null].concat([].slice.call(arguments))))();
    }
    return new Real(Real.now() + shift);
  }
  Day.prototype = Real.prototype;
  Day.now = Real.now;
  Day.UTC = Real.UTC;
  Day.parse = Real.parse;
  window.Date = Day;
  window.__pwDay(%d, %d, %d);
})();'''


def words(day):
    return "Today's mission: " + WEEK[day.weekday()]


def open_on(s, day):
    s.call('Emulation.setTimezoneOverride', timezoneId=ZONE)
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1, mobile=False)
    s.open(s.url, before=FIXED_DATE % (day.year, day.month, day.day))
    s.wait_gate()


def button(s, within):
    """The button's words, once it shows as a button inside `within` (an element's id)."""
    said = s.wait_for('the today button in #%s' % within, 10, lambda: visible(s, 'today') and s.js(
        '(function(){var b=document.getElementById("today");'
        'return b.tagName === "BUTTON" && !!b.closest("#%s") && b.textContent;})()' % within))
    return said


def click_today(s):
    x, y, w, h = s.js('(function(){var r=document.getElementById("today").getBoundingClientRect();'
                      'return [r.left, r.top, r.width, r.height];})()')
    s.click_page(x + w / 2, y + h / 2)


def walk(s):
    def step(elapsed):
        # Out to the goal after the countdown, then home: caught on the way, or cleared.
        s.press(630 if elapsed < 26 else 5, 240)
        time.sleep(0.4)
    return step


def play_through(s, day):
    """From the click on today's button: its countdown, its mission to the result; the run's link."""
    s.wait_for('the countdown of today\'s mission', 20, lambda: screens.is_countdown(s.shot()), every=0.1)
    wait_result(s, 150, walk(s))
    s.wait_for('the share link', 5, lambda: visible(s, 'share-link'))
    text = run_links.text_of(s.js('document.getElementById("share-link").href'))
    version, number, difficulty, state = run_links.head(text)
    log('  %s: version %d, day %s, difficulty %d, state %08x' % (day, version, number, difficulty, state))
    if version != 2 or number != (day - EPOCH).days:
        raise Failure('the link of the mission of %s is version %d of day %s, not version 2 of day %d'
                      % (day, version, number, (day - EPOCH).days))
    if difficulty != LEVELS.index(WEEK[day.weekday()]):
        raise Failure('the link of %s holds difficulty %d, not %s' % (day, difficulty, WEEK[day.weekday()]))
    return text, state


def to_title(s):
    s.press(320, 240)
    s.wait_for('the title after the result', 10, lambda: screens.is_title(s.shot()), every=0.2)


def from_cover(s):
    open_on(s, DAY)
    said = button(s, 'cover')
    if said != words(DAY):
        raise Failure('the start cover offers %r, not %r' % (said, words(DAY)))
    log('  cover: %r' % said)
    click_today(s)
    s.wait_for('the game started by the button', 10, lambda: s.js('document.getElementById("cover").hidden'))
    text, state = play_through(s, DAY)
    shot = revealed(s)
    if not is_result(shot):
        raise Failure('the result screen went away')
    to_title(s)
    said = button(s, 'controls')
    if said != words(DAY) or not s.js('!!document.getElementById("today").closest("header")'):
        raise Failure('after the result the button says %r, outside the header\'s controls' % said)
    s.check_console()
    return text, state, shot


def from_header(s, first_state):
    open_on(s, DAY)
    x, y, w, h = s.canvas_origin()
    s.click_page(x + w / 2, y + h / 2)
    s.wait_for('the title', 30, lambda: screens.is_title(s.shot()), every=0.3)
    said = button(s, 'controls')
    if said != words(DAY):
        raise Failure('the header offers %r, not %r' % (said, words(DAY)))
    click_today(s)
    text, state = play_through(s, DAY)
    if state != first_state:
        raise Failure('two profiles got the states %08x and %08x for the mission of %s'
                      % (first_state, state, DAY))
    log('  the same mission in a second profile')
    revealed(s)
    nxt = DAY + datetime.timedelta(days=1)
    s.js('__pwDay(%d, %d, %d)' % (nxt.year, nxt.month, nxt.day))
    to_title(s)
    s.wait_for('the button naming the next day\'s mission', 5,
               lambda: s.js('document.getElementById("today").textContent') == words(nxt))
    click_today(s)
    text, other = play_through(s, nxt)
    if other == state:
        raise Failure('the missions of %s and %s have the same state %08x' % (DAY, nxt, state))
    log('  the next day: %r, another state' % words(nxt))
    s.check_console()


def watched(s, text, original):
    label = 'Watch a run of the mission of %d %s: %s' % (DAY.day, DAY.strftime('%B'), WEEK[DAY.weekday()])
    start(s, run_links.link(s.url, text), label)
    log('  gate: %r' % label)
    wait_result(s, 150)
    same_result(revealed(s), original, 'the player\'s')
    log('  the watched run ends on the player\'s result, pixel for pixel')
    s.check_console()


def test():
    browser.require(DIST)
    session.step('today\'s mission from the start cover')
    with browser.Session(DIST) as s:
        text, state, original = from_cover(s)
    session.step('the same mission from the header, then the next day\'s')
    with browser.Session(DIST) as s:
        from_header(s, state)
    session.step('its link in a third profile')
    with browser.Session(DIST, subpath='elsewhere/') as s:
        watched(s, text, original)


if __name__ == '__main__':
    session.main(test, 'today\'s mission from the cover and the header, the same in two profiles and '
                 'another the next day; its link names the day and plays to the same result')
