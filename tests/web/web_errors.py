#!/usr/bin/python3
"""What the browser page does when things are wrong: a clear message, never a blank canvas.

In Debian's headless Chromium, against copies of the built site (dist/web or PULSEWAKE_WEB_DIST):
  - opened from file:// instead of a server: says to use a web server;
  - the data file missing, cut short, or the right size with other contents; the wasm missing or
    cut short: names the file, says it is missing on the server or that its download was
    interrupted (or that it is damaged), and offers Retry;
  - a page from an earlier build against a site updated since (its files gone): says a new version
    is out and offers a reload, not damage, and not in the error colour;
  - a file missing while the server answers the page itself with a page of its own (a provider's
    notice or "not found" page, status 200 or not, with script hooks of its own): says the file is
    missing on the server, never that a new version is out;
  - a browser without WebAssembly: says so; no other message blames the browser, and none carries
    the toolchain's advice ("ASSERTIONS");
  - the game's own fatal error (a font that cannot be read, inside a data file that is otherwise
    intact): the "Process Abort!" dialog with the game's text and an OK button, the text also on
    the console as an error, and the game stopped (nothing drawn, no sound) after it;
  - any other error in the middle of play (thrown out of a pass, as a trap of the program would
    be): no "Process Abort!" dialog, the page says the game has stopped and offers Reload, the
    reason on the console only, and the game stopped.
"""
import base64
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from session import DIST, log  # noqa: E402

FONT_ERROR = 'フォントの読込に失敗しました。'


def site_files(site):
    """The names index.html gives the game's files: {'js': ..., 'wasm': ..., 'data': ...}."""
    html = open(os.path.join(site, 'index.html'), encoding='utf-8').read()
    return {k: re.search(r'data-%s="([^"]+)"' % k, html).group(1) for k in ('js', 'wasm', 'data')}


def variant(tmp, name, change):
    site = os.path.join(tmp, name)
    shutil.copytree(DIST, site)
    change(site)
    return site


def set_data(site, data):
    """Replaces the data file and tells the page its new name, size and digest, as a build would."""
    old = site_files(site)['data']
    os.remove(os.path.join(site, old))
    digest = hashlib.sha256(data).hexdigest()
    name = 'pulsewake.%s.data' % digest[:10]
    with open(os.path.join(site, name), 'wb') as f:
        f.write(data)
    page = os.path.join(site, 'index.html')
    html = open(page, encoding='utf-8').read().replace(old, name)
    html = re.sub(r'data-data-bytes="\d+"', 'data-data-bytes="%d"' % len(data), html)
    html = re.sub(r'data-data-sha256="[0-9a-f]{64}"', 'data-data-sha256="%s"' % digest, html)
    open(page, 'w', encoding='utf-8').write(html)


def cut_file(site, kind):
    path = os.path.join(site, site_files(site)[kind])
    whole = open(path, 'rb').read()
    with open(path, 'wb') as f:
        f.write(whole[:len(whole) // 2])


def file_range(site, name):
    """Where a packed file lies in the data, from the packer's table in the game's script."""
    js = open(os.path.join(site, site_files(site)['js']), encoding='utf-8').read()
    m = re.search(r'\{"filename":\s*"%s",\s*"start":\s*(\d+),\s*"end":\s*(\d+)' % re.escape(name), js)
    if not m:
        raise Failure('no %s in the packed data table' % name)
    return int(m.group(1)), int(m.group(2))


def check_message(s, url, words, before=None, retry=None, browser_word=False, kind='error'):
    """The message names every one of `words`; Retry (or the label given) shows when asked for;
    "browser" only where the browser is the cause, and never the toolchain's advice."""
    s.open(url, before=before)
    text = s.message(kind=kind)
    for w in words:
        if w.lower() not in text.lower():
            raise Failure('the message %r does not mention %r' % (text, w))
    if 'assertions' in text.lower():
        raise Failure('the message gives the toolchain\'s advice: %r' % text)
    if ('browser' in text.lower()) != browser_word:
        raise Failure('the message %s the browser: %r' % ('blames' if not browser_word else 'does not name', text))
    shown = s.js('(function(){var b=document.getElementById("retry");'
                 'return b.hidden ? "" : b.textContent;})()')
    if retry and shown != retry:
        raise Failure('no %r button with the message (%r)' % (retry, shown))
    if not retry and shown:
        raise Failure('a %r button where retrying cannot help' % shown)
    log('  message: ' + text.replace('\n', ' / ') + ('  [%s]' % shown if shown else ''))


def server_page(s, status, html):
    """The page's own requests for its address (not its first load) are answered with `html`."""
    def answer(message):
        if message.get('method') != 'Fetch.requestPaused':
            return
        s.next_id += 1
        s.ws.send(json.dumps({'id': s.next_id, 'method': 'Fetch.fulfillRequest', 'params': {
            'requestId': message['params']['requestId'], 'responseCode': status,
            'responseHeaders': [{'name': 'Content-Type', 'value': 'text/html; charset=utf-8'}],
            'body': base64.b64encode(html.encode()).decode()}}))
    s.on_event = answer
    s.call('Fetch.enable', patterns=[{'urlPattern': s.url, 'resourceType': 'Fetch'}])


def test():
    browser.require(DIST)
    data = open(os.path.join(DIST, site_files(DIST)['data']), 'rb').read()
    tmp = tempfile.mkdtemp(prefix='pulsewake-web-errors-')
    failures = []

    def case(name, site, check):
        def run():
            with browser.Session(site) as s:
                check(s)
        session.case(name, run, failures)

    try:
        case('opened as a file', DIST, lambda s: check_message(
            s, 'file://' + os.path.join(os.path.abspath(DIST), 'index.html'), ['web server', 'http.server']))

        names = site_files(DIST)
        missing = variant(tmp, 'missing', lambda site: os.remove(os.path.join(site, names['data'])))
        case('data file missing', missing, lambda s: check_message(
            s, s.url, [names['data'], 'missing on the server'], retry='Retry'))

        short = variant(tmp, 'short', lambda site: cut_file(site, 'data'))
        case('data file cut short', short, lambda s: check_message(
            s, s.url, [names['data'], 'interrupted', str(len(data) // 2), str(len(data))], retry='Retry'))

        def scramble(site):
            changed = bytearray(data)
            changed[len(changed) // 3] ^= 0xFF
            with open(os.path.join(site, names['data']), 'wb') as f:
                f.write(changed)
        scrambled = variant(tmp, 'scrambled', scramble)
        case('data file with other contents', scrambled, lambda s: check_message(
            s, s.url, [names['data'], 'damaged', 'do not match'], retry='Retry'))

        no_wasm = variant(tmp, 'no-wasm', lambda site: os.remove(os.path.join(site, names['wasm'])))
        case('wasm missing', no_wasm, lambda s: check_message(
            s, s.url, [names['wasm'], 'missing on the server'], retry='Retry'))

        short_wasm = variant(tmp, 'short-wasm', lambda site: cut_file(site, 'wasm'))
        case('wasm cut short', short_wasm, lambda s: check_message(
            s, s.url, [names['wasm'], 'interrupted'], retry='Retry'))

        no_js = variant(tmp, 'no-js', lambda site: os.remove(os.path.join(site, names['js'])))
        case('game script missing', no_js, lambda s: check_message(
            s, s.url, [names['js'], 'missing on the server'], retry='Retry'))

        # The site was updated (new data, so new names) while a player kept the earlier page.
        old_html = open(os.path.join(DIST, 'index.html'), encoding='utf-8').read()

        def update(site):
            changed = bytearray(data)
            changed[-1] ^= 0xFF
            set_data(site, bytes(changed))
        updated = variant(tmp, 'updated', update)

        def stale(s):
            s.serve_page_once(old_html)
            check_message(s, s.url, ['new version'], retry='Reload', kind='news')
            if s.js('document.body.dataset.data') != names['data']:
                raise Failure('the page shown is not the earlier one')
        case('an earlier page after an update', updated, stale)

        # The server answers the page's own address, asked again to tell an update from a missing
        # file, with a page of its own.
        notices = [
            (200, '<!doctype html><html><head><title>Not found</title></head>'
                  '<body data-js="site-search" class="error-page"><header data-js="nav">Example Hosting'
                  '</header><main><h1>Page not found</h1><p>The page you asked for is not here.</p>'
                  '<form data-js="search"><input name="q"></form></main></body></html>'),
            (503, '<!doctype html><html><body data-js="maintenance"><h1>Down for maintenance</h1>'
                  '</body></html>'),
        ]
        for status, notice in notices:
            case('data file missing, the server\'s own page (%d)' % status, missing,
                 lambda s, status=status, notice=notice: (
                     server_page(s, status, notice),
                     check_message(s, s.url, [names['data'], 'missing on the server'], retry='Retry')))

        case('no WebAssembly', DIST, lambda s: check_message(
            s, s.url, ['WebAssembly'], before='delete window.WebAssembly;', browser_word=True))

        def bad_font(site):
            start, end = file_range(site, '/data/smart_font.otf')
            changed = bytearray(data)
            changed[start:end] = bytes(end - start)
            set_data(site, bytes(changed))
        case('the game\'s fatal error', variant(tmp, 'font', bad_font), fatal_dialog)
        case('an error in the middle of play', DIST, error_in_play)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return failures


def fatal_dialog(s):
    s.open(s.url)
    s.wait_gate()
    x, y, _, _ = s.canvas_origin()
    s.click_page(x + 320, y + 240)
    box = s.wait_for('the "Process Abort!" dialog', 20, lambda: s.js(
        '(function(){var d=document.getElementById("abort");'
        'return d.open ? JSON.stringify([d.querySelector("h2").textContent,'
        ' document.getElementById("abort-text").textContent,'
        ' d.querySelector("button").textContent]) : "";})()'))
    title, text, button = json.loads(box)
    if title != 'Process Abort!' or text != FONT_ERROR or button != 'OK':
        raise Failure('the dialog shows %r / %r / %r' % (title, text, button))
    log('  dialog: %s / %s / [%s]' % (title, text, button))
    if os.environ.get('PULSEWAKE_SCREENSHOTS'):
        os.makedirs(os.environ['PULSEWAKE_SCREENSHOTS'], exist_ok=True)
        s.page_png(os.path.join(os.environ['PULSEWAKE_SCREENSHOTS'], 'abort.png'))
    s.drain()
    if not any(FONT_ERROR in e for e in s.console_errors):
        raise Failure('the text is not on the console as an error: %r' % s.console_errors)
    stopped_for_good(s, 'the fatal error')
    x, y = s.js('(function(){var r=document.querySelector("#abort button").getBoundingClientRect();'
                'return [r.left + r.width / 2, r.top + r.height / 2];})()')
    s.click_page(x, y)
    s.wait_for('the dialog gone after OK', 5, lambda: s.js('!document.getElementById("abort").open'))
    note = s.wait_for('a note that the game has stopped', 5, lambda: s.js(
        '!document.getElementById("cover").hidden && document.getElementById("status").textContent'))
    if 'Reload' not in note:
        raise Failure('after OK the page says %r' % note)
    log('  OK closes the dialog; the page says: ' + note)


def stopped_for_good(s, what):
    """No pass runs any more (the canvas stands still) and the sound is off."""
    audio = s.js('pulsewake.audio() ? pulsewake.audio().state : "none"')
    if audio == 'running':
        raise Failure('the sound is still running after ' + what)
    before = s.shot()
    time.sleep(1)
    if s.shot() != before:
        raise Failure('the canvas still changes after ' + what)


def error_in_play(s):
    s.open(s.url)
    s.wait_gate()
    x, y, _, _ = s.canvas_origin()
    s.click_page(x + 320, y + 240)
    s.js('window.__passes = 0; pulsewake.on("pass", window.__count = function () { __passes++; }); true')
    s.wait_for('the game running', 20, lambda: s.js('__passes') > 30)
    # The page's pass hook is called from inside the pass: what it throws leaves the program the way
    # a trap in the program would.
    s.js('pulsewake.off("pass", __count); pulsewake.on("pass", window.__fault = function () {'
         ' throw new Error("injected fault in a pass"); }); true')
    text = s.message(10)
    if 'has stopped' not in text or 'Reload' not in text:
        raise Failure('after an error in play the page says %r' % text)
    if 'injected fault' in text or 'assertions' in text.lower():
        raise Failure('the reason itself, or the toolchain\'s advice, reached the player: %r' % text)
    shown = s.js('(function(){var b=document.getElementById("retry");return b.hidden ? "" : b.textContent;})()')
    if shown != 'Reload':
        raise Failure('no Reload button with the message (%r)' % shown)
    if s.js('document.getElementById("abort").open'):
        raise Failure('the game\'s own "Process Abort!" dialog opened for an error that is not the game\'s')
    s.drain()
    if not any('injected fault' in e for e in s.console_errors):
        raise Failure('the reason is not on the console: %r' % s.console_errors)
    s.js('pulsewake.off("pass", __fault); true')
    stopped_for_good(s, 'the error')
    log('  message: ' + text.replace('\n', ' / ') + '  [%s]' % shown)


if __name__ == '__main__':
    session.main(test, 'every bad start gives a clear message; a fatal error the "Process Abort!" dialog;'
                 ' an error in play a plain note with Reload')
