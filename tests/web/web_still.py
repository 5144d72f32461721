#!/usr/bin/python3
"""The page holds still while it loads, in Debian's headless Chromium through DevTools.

Against the built site (dist/web or PULSEWAKE_WEB_DIST), for each screen of the table (desktop
windows at pixel ratios 1 to 2, phones upright and on their side, touch), each in its own browser:
  - the page's first layout from its stylesheet alone (scripts disabled): the canvas and the
    start cover's picture (the game's title screen, loaded) are where the game's fitting rule puts
    the canvas once the game has loaded (within a CSS pixel), and the header is there or not as it
    will be;
  - loaded up to the gate with its scripts: the browser reports no layout shift at all (every
    element it counts, with where it was and where it went, is named otherwise), and the cover's
    picture has the canvas' place;
  - the same for a returning player on the phone, whose runs kept are listed on the cover.
Lighthouse's own count of the same is tests/web/web_lighthouse.py.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402

# name: CSS width, height, pixel ratio, a phone (touch, mobile viewport); what the fitting rule
# makes of it is in the comment.
SCREENS = [
    ('desktop-1350x940', 1350, 940, 1, False),     # Lighthouse's desktop: sharp, 1189x892
    ('desktop-1366x768', 1366, 768, 1, False),     # sharp, the height
    ('desktop-1200x568', 1200, 568, 1, False),     # whole 1x in a 520-px play area
    ('desktop-1280x800-2x', 1280, 800, 2, False),  # whole 3x of device pixels
    ('desktop-1920x1080-1.5x', 1920, 1080, 1.5, False),  # whole 3x of device pixels
    ('phone-412x823-1.75x', 412, 823, 1.75, True),  # Lighthouse's phone: whole 1x, 366 px wide
    ('phone-390x844-3x', 390, 844, 3, True),       # upright: sharp, the full width
    ('phone-844x390-3x', 844, 390, 3, True),       # on its side: sharp, the full height
]
# A returning player's runs kept in the browser (web/page/runs.js): their list shows on the cover
# from the page's script on, and the gate's buttons then come above it.
KEPT = ('phone-412x823-1.75x-runs-kept', 412, 823, 1.75, True)
KEPT_RUNS = {'version': 1, 'days': {}, 'best': {
    str(d): {'run': 'AQBRPsfzAAAA', 'difficulty': d, 'label': label, 'cleared': True, 'score': score,
             'rank': rank, 'date': '2026-12-01'}
    for d, label, score, rank in ((0, 'Easy', 893, 'A'), (1, 'Normal', 640, 'C'))}}
SEED = 'localStorage.setItem("pulsewake.runs", %s);' % json.dumps(json.dumps(KEPT_RUNS))

# Every layout shift from the page's start, recorded before its own scripts run.
SHIFTS = """(function () {
  window.__shifts = [];
  function name(n) {
    if (!n) return '?';
    if (n.id) return '#' + n.id;
    if (n.nodeType === 3) return 'text "' + n.textContent.trim().slice(0, 24) + '"';
    return n.nodeName.toLowerCase() + (n.className ? '.' + n.className : '');
  }
  function rect(r) { return [r.x, r.y, r.width, r.height].map(Math.round).join(','); }
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      __shifts.push({value: e.value, at: Math.round(e.startTime), sources: (e.sources || []).map(
        function (s) { return name(s.node) + ' ' + rect(s.previousRect) + ' -> ' + rect(s.currentRect); })});
    });
  }).observe({type: 'layout-shift', buffered: true});
})();"""

PLACES = """(function () {
  function rect(id) {
    var r = document.getElementById(id).getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  }
  var picture = document.getElementById('cover-picture');
  return {canvas: rect('canvas'), picture: rect('cover-picture'),
          loaded: picture.complete && picture.naturalWidth === 640 && picture.naturalHeight === 480,
          header: document.querySelector('header').getBoundingClientRect().height,
          ready: document.readyState};
})()"""


def screen(s, width, height, ratio, phone):
    s.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=ratio,
           mobile=phone)
    if phone:
        s.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def shown(r):
    return '%gx%g at (%g, %g)' % (r[2], r[3], r[0], r[1])


def still(s, width, height, ratio, phone, before=''):
    screen(s, width, height, ratio, phone)
    # The stylesheet alone: the first layout a player sees before the page's script runs.
    s.call('Emulation.setScriptExecutionDisabled', value=True)
    s.open(s.url)
    first = s.wait_for('the page without scripts', 20,
                       lambda: (lambda p: p if p['ready'] == 'complete' and p['loaded'] else None)(
                           s.js(PLACES)))
    s.call('Emulation.setScriptExecutionDisabled', value=False)
    s.call('Page.navigate', url='about:blank')

    s.open(s.url, before=SHIFTS + before)
    s.wait_gate()
    s.drain()
    last = s.js(PLACES)
    if before and not s.js('document.querySelectorAll("#cover #your-runs li").length'):
        raise Failure('the runs kept are not listed on the cover')
    shifts = s.js('window.__shifts')
    log('  %dx%d at %g: canvas %s from the stylesheet, %s from the game; header %g px; %d layout shifts'
        % (width, height, ratio, shown(first['canvas']), shown(last['canvas']), last['header'],
           len(shifts)))
    if not near(first['canvas'], last['canvas'], 1):
        raise Failure('the stylesheet puts the canvas at %s, the game at %s'
                      % (shown(first['canvas']), shown(last['canvas'])))
    if not near(first['picture'], last['canvas'], 1):
        raise Failure("the stylesheet puts the cover's picture at %s, the game the canvas at %s"
                      % (shown(first['picture']), shown(last['canvas'])))
    if not near(last['picture'], last['canvas'], 0.01):
        raise Failure("at the gate the cover's picture is at %s, the canvas at %s"
                      % (shown(last['picture']), shown(last['canvas'])))
    if first['header'] != last['header']:
        raise Failure('the header is %g px high from the stylesheet, %g px once the page has run'
                      % (first['header'], last['header']))
    if shifts:
        raise Failure('the page shifted while it loaded (%.4f in all): %s' % (
            sum(e['value'] for e in shifts),
            '; '.join('%.4f at %d ms: %s' % (e['value'], e['at'], ', '.join(e['sources'])) for e in shifts)))


def test():
    browser.require(DIST)
    only = sys.argv[1:]
    cases = [(name, lambda s, w=w, h=h, r=r, p=p: still(s, w, h, r, p))
             for name, w, h, r, p in SCREENS]
    cases.append((KEPT[0], lambda s: still(s, *KEPT[1:], before=SEED)))
    return browser.run_cases(DIST, cases, only)


if __name__ == '__main__':
    session.main(test, 'the first layout is the loaded one, and nothing shifts up to the gate',
                 sys.argv[1:])
