#!/usr/bin/python3
"""The page in a second engine: Debian's Firefox ESR through WebDriver BiDi.

Twice, against the built site (dist/web or PULSEWAKE_WEB_DIST) served from a sub-path:
  - headless, where Firefox has no WebGL;
  - on an Xvfb display with WebGL forced on, where it runs on Mesa's software rasteriser (the case
    of a PC without a GPU driver).
In both the page puts the game's picture on its canvas through a 2D context of its own, never
WebGL (which in software costs the browser most at the sharp sizes).
Each run goes through the gate, the title, the selection (a click on the title) and a countdown (a
click on a label), and the console must show no error.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import firefox  # noqa: E402
import screens  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402


def play(f, mode):
    f.open(f.url)
    f.wait_for('the "Click to start" gate', 90, lambda: f.js(
        '!document.getElementById("start").hidden && document.activeElement === '
        'document.getElementById("start")'))
    log('  gate shown, its button has the focus')
    x, y = f.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
                'return [r.left + r.width / 2, r.top + r.height / 2];})()')
    f.click_page(x, y)
    f.wait_for('the title', 30, lambda: screens.is_title(f.shot()))
    # The page's own copy keeps the 2D context it draws with (pulsewake.shown()); SDL's own 2D
    # path draws with the canvas' one too; a canvas holding a WebGL context refuses a 2D one.
    context = f.js('(function(){var c=document.getElementById("canvas"), shown=pulsewake.shown(),'
                   ' flat=c.getContext("2d");'
                   'if (shown && flat && shown.context === flat) return "2d copy";'
                   'return flat ? "2d" : "webgl";})()')
    log('  title shown (%s canvas)' % context)
    if context != mode:
        raise Failure('the game draws through a %s canvas, expected %s' % (context, mode))
    f.press(600, 300)
    f.wait_for('the selection', 15, lambda: screens.is_selection(f.shot()))
    log('  selection shown')
    f.press(*screens.EASY)
    f.wait_for('a countdown', 15, lambda: screens.is_countdown(f.shot()))
    log('  countdown shown')
    f.drain()
    if f.console_errors:
        raise Failure('the console shows errors: %r' % f.console_errors)
    if f.js('!document.getElementById("cover").hidden'):
        raise Failure('the page shows: %r' % f.js('document.getElementById("status").textContent'))


def in_firefox(webgl):
    with firefox.Session(DIST, webgl=webgl) as f:
        if webgl:
            renderer = f.js('(function(){var g=document.createElement("canvas").getContext('
                            '"webgl");return g ? g.getParameter(g.RENDERER) : "";})()')
            log('  WebGL renderer: %r' % renderer)
            if not renderer:
                raise Failure('no WebGL in Firefox under Xvfb with webgl.force-enabled')
        play(f, '2d copy')


def test():
    firefox.require(DIST, webgl=True)
    failures = []
    session.case('headless, 2D canvas', lambda: in_firefox(False), failures)
    session.case('in Xvfb, WebGL on Mesa', lambda: in_firefox(True), failures)
    return failures


if __name__ == '__main__':
    session.main(test, 'Firefox plays to a countdown, headless (2D) and with WebGL on a software rasteriser')
