#!/usr/bin/python3
"""The copy kept for play offline, in a second engine: Debian's Firefox ESR, headless, through
WebDriver BiDi.

Against the built site (dist/web or PULSEWAKE_WEB_DIST), served by the failing server
(tests/lib/faults.py, with the README's headers): after one visit the worker keeps the build;
then, at the page's index.html, each of web.install's failures in turn: where the server answers
502, 503 or 504, does not answer or drops the connection, the kept build reaches the gate and says
it is the kept copy; its 404 shows as its own page; once it answers again, its page shows with no
such note. The console must show no error.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import faults  # noqa: E402
import firefox  # noqa: E402
import session  # noqa: E402
from session import DIST, Failure, log  # noqa: E402
import web_install  # noqa: E402  (its failures and its look at the caches)


def failing_server(f):
    fail = faults.serve(f)
    f.open(f.url)
    f.wait_gate()
    web_install.wait_kept(f, web_install.hashed_files(f.site), 'the first visit kept')
    data = f.js('document.body.dataset.data')
    for what, words in web_install.FAILURES:
        fail(what)
        began = time.time()
        f.open(f.url + 'index.html')
        if words is None:
            title = f.js('document.title')
            if title != what or f.js('!!document.getElementById("canvas")'):
                raise Failure('the server answered %s, but the page shows %r' % (what, title))
            log('  %s: the server\'s own page shows' % what)
            continue
        f.wait_gate(what='the gate, the server answering %s' % what)
        shown = f.js('document.body.dataset.data')
        note = f.js(web_install.KEPT_NOTE)
        log('  %s: the gate after %.1f s, the note %r' % (what, time.time() - began, note))
        if shown != data:
            raise Failure('the server answering %s, the page runs %s, not the kept %s' % (what, shown, data))
        if words and (words not in note or 'kept' not in note):
            raise Failure('the server answering %s, the page says %r, not that it is the kept copy'
                          % (what, note))
        if not words and note:
            raise Failure('the server answering again, the page still says %r' % note)


def test():
    firefox.require(DIST, webgl=False)
    with firefox.Session(DIST) as f:
        failing_server(f)
        f.check_console()


if __name__ == '__main__':
    session.main(test, 'in Firefox the kept build answers for a failing server and says so; a 404 shows')
