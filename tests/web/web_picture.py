#!/usr/bin/python3
"""The picture on the page's canvas is the fitting rule's picture of the game's 640x480, pixel for
pixel, in Debian's headless Chromium (no GPU) through DevTools.

At each size the canvas and the 640x480 picture the page was handed are read in the same moment and
every device pixel is compared (tests/lib/picture_check.js): a whole multiple must be exact
blocks; the sharp size nearest-neighbour to the multiple above, then smoothed down; below 1x
smoothed from 640x480; black outside. Sizes: whole 2x (660x500 at pixel ratio 2), sharp x2 (a
1000x700 page), sharp x3 (1920x1080 at ratio 1.25), whole 4x (1920x1080 at ratio 2: 2560x1920),
a phone on its side at ratio 3 (sharp x3), smooth (a 500x400 page).
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'lib'))
sys.path.insert(0, HERE)
import browser  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402
from web_page import check_backing, fit, geometry  # noqa: E402

with open(os.path.join(HERE, '..', 'lib', 'picture_check.js')) as f:
    PICTURE_CHECK = f.read()

# (CSS width, height, pixel ratio, the kind of fit the page must come to)
SIZES = [(660, 500, 2, 'whole'), (1000, 700, 1, 'sharp'), (1920, 1080, 1.25, 'sharp'),
         (1920, 1080, 2, 'whole'), (844, 390, 3, 'sharp'), (500, 400, 1, 'smooth')]


def check_size(s, width, height, ratio, kind):
    s.pixel_ratio(width, height, ratio)

    def laid_out():
        g = geometry(s)
        return g if (g['bw'], g['bh']) == fit(g['sw'], g['sh'], g['ratio'])[2:4] else None
    g = s.wait_for('the canvas laid out for %dx%d at %g' % (width, height, ratio), 10, laid_out)
    check_backing(g)
    time.sleep(0.5)  # a few passes at the new size
    x, y, w, h, factor, whole = fit(g['bw'], g['bh'], 1)
    scaling = 'whole' if whole else ('sharp' if w >= 640 else 'smooth')
    if scaling != kind:
        raise Failure('%dx%d at %g: the rule gives %s, the case is meant for %s' % (width, height, ratio,
                                                                                 scaling, kind))
    r = s.js(PICTURE_CHECK + '([%d, %d, %d, %d, %d, "%s"])' % (x, y, w, h, factor, scaling))
    if r.get('error'):
        raise Failure(r['error'])
    log('  %dx%d at %g: canvas %dx%d, %s x%d: worst difference %d; off: %d between pixels, %d inside '
        'a game pixel, %d outside' % (width, height, ratio, r['width'], r['height'], scaling, factor,
                                      r['worst'], r['bad'], r['exactBad'], r['outside']))
    if r['bad'] or r['exactBad'] or r['outside']:
        raise Failure('%dx%d at %g: not the %s picture: %d values beyond the filter\'s rounding, %d '
                      'inside a game pixel, %d outside the picture not black; worst at %r'
                      % (width, height, ratio, scaling, r['bad'], r['exactBad'], r['outside'], r['where']))


def test():
    browser.require(DIST)
    failures = []
    with browser.Session(DIST, window=(1024, 768)) as s:
        s.open(s.url)
        s.wait_gate()
        x, y = s.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
                    'return [r.left + r.width / 2, r.top + r.height / 2];})()')
        s.click_page(x, y)
        s.wait_for('the title', 30, lambda: screens.is_title(s.shot()))
        s.press(600, 300)
        s.wait_for('the selection', 15, lambda: screens.is_selection(s.shot()))
        # The page reads the picture where it lies in the module's memory: once that memory has
        # grown (as the runtime grows it, its old buffer gone) the picture must still come through.
        grown = s.js('(function(){var before = HEAPU8.buffer; _emscripten_resize_heap(HEAPU8.length + '
                     '(16 << 20)); return HEAPU8.buffer !== before;})()')
        if not grown:
            raise Failure('the module\'s memory did not grow')
        time.sleep(0.5)
        if not s.js('pulsewake.shown().image.data.buffer === HEAPU8.buffer'):
            raise Failure('after the memory grew the page still reads the picture from the old memory')
        for size in SIZES:
            session.case('%dx%d at ratio %g' % size[:3], lambda: check_size(s, *size), failures)
    return failures


if __name__ == '__main__':
    session.main(test, 'the canvas is the fitting rule\'s picture at every size (whole, sharp, smooth)')
