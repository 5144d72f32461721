#!/usr/bin/python3
"""What the browser page does when things are wrong: a clear message, never a blank canvas.

In Debian's headless Chromium, against copies of the built site (dist/web or PULSEWAKE_WEB_DIST):
  - opened from file:// instead of a server: says to use a web server;
  - the data file missing, or damaged (cut short; or the right size with other contents): says so;
  - a browser without WebAssembly: says so;
  - the game's own fatal error (a font that cannot be read, inside a data file that is otherwise
    intact): the "Process Abort!" dialog with the game's text and an OK button, the text also on
    the console as an error, and the game stopped (nothing drawn, no sound) after it.
"""
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
import browser  # noqa: E402
from browser import Failure  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))
FONT_ERROR = 'フォントの読込に失敗しました。'


def log(text):
    print(text, flush=True)


def page_message(s, seconds=30):
    """The page's error message once it shows."""
    return s.wait_for('an error message on the page', seconds, lambda: s.js(
        '(function(){var e=document.getElementById("status");'
        'return e && e.className==="error" && !document.getElementById("cover").hidden'
        ' ? e.textContent : "";})()'))


def variant(tmp, name, change):
    site = os.path.join(tmp, name)
    shutil.copytree(DIST, site)
    change(site)
    return site


def set_data(site, data):
    """Replaces the data file and tells the page its new size and digest, as a build would."""
    with open(os.path.join(site, 'pulsewake.data'), 'wb') as f:
        f.write(data)
    page = os.path.join(site, 'index.html')
    html = open(page, encoding='utf-8').read()
    html = re.sub(r"DATA_BYTES = Number\('\d+'\)", "DATA_BYTES = Number('%d')" % len(data), html)
    html = re.sub(r"DATA_SHA256 = '[0-9a-f]{64}'",
                  "DATA_SHA256 = '%s'" % hashlib.sha256(data).hexdigest(), html)
    open(page, 'w', encoding='utf-8').write(html)


def file_range(site, name):
    """Where a packed file lies in pulsewake.data, from the packer's table in pulsewake.js."""
    js = open(os.path.join(site, 'pulsewake.js'), encoding='utf-8').read()
    m = re.search(r'\{"filename":\s*"%s",\s*"start":\s*(\d+),\s*"end":\s*(\d+)' % re.escape(name), js)
    if not m:
        raise Failure('no %s in the packed data table' % name)
    return int(m.group(1)), int(m.group(2))


def check_message(s, url, words, before=None):
    s.open(url, before=before)
    text = page_message(s)
    for w in words:
        if w.lower() not in text.lower():
            raise Failure('the message %r does not mention %r' % (text, w))
    log('  message: ' + text.replace('\n', ' / '))


def main():
    browser.require(DIST)
    data = open(os.path.join(DIST, 'pulsewake.data'), 'rb').read()
    tmp = tempfile.mkdtemp(prefix='pulsewake-web-errors-')
    failures = []

    def case(name, site, test):
        log('-- ' + name)
        try:
            with browser.Session(site) as s:
                test(s)
        except Failure as e:
            print('FAIL [%s]: %s' % (name, e))
            failures.append(name)

    try:
        case('opened as a file', DIST, lambda s: check_message(
            s, 'file://' + os.path.join(os.path.abspath(DIST), 'index.html'), ['web server', 'http.server']))

        missing = variant(tmp, 'missing', lambda site: os.remove(os.path.join(site, 'pulsewake.data')))
        case('data file missing', missing, lambda s: check_message(s, s.url, ['pulsewake.data', 'missing']))

        def cut(site):
            with open(os.path.join(site, 'pulsewake.data'), 'wb') as f:
                f.write(data[:len(data) // 2])
        short = variant(tmp, 'short', cut)
        case('data file cut short', short, lambda s: check_message(s, s.url, ['damaged', str(len(data))]))

        def scramble(site):
            changed = bytearray(data)
            changed[len(changed) // 3] ^= 0xFF
            with open(os.path.join(site, 'pulsewake.data'), 'wb') as f:
                f.write(changed)
        scrambled = variant(tmp, 'scrambled', scramble)
        case('data file with other contents', scrambled,
             lambda s: check_message(s, s.url, ['damaged', 'do not match']))

        case('no WebAssembly', DIST, lambda s: check_message(
            s, s.url, ['WebAssembly'], before='delete window.WebAssembly;'))

        def bad_font(site):
            start, end = file_range(site, '/data/smart_font.otf')
            changed = bytearray(data)
            changed[start:end] = bytes(end - start)
            set_data(site, bytes(changed))
        case('the game\'s fatal error', variant(tmp, 'font', bad_font), fatal_dialog)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print('FAIL: %s' % ', '.join(failures))
        return 1
    print('PASS: every bad start gives a clear message; a fatal error the "Process Abort!" dialog')
    return 0


def fatal_dialog(s):
    s.open(s.url)
    s.wait_for('the "Click to start" gate', 60, lambda: s.js('!document.getElementById("start").hidden'))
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
    # Stopped: no pass runs any more, so the frame counter of the page's callback stands, and the
    # sound is off.
    audio = s.js('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"')
    if audio == 'running':
        raise Failure('the sound is still running after the fatal error')
    before = s.shot()
    time.sleep(1)
    if s.shot() != before:
        raise Failure('the canvas still changes after the fatal error')
    x, y = s.js('(function(){var r=document.querySelector("#abort button").getBoundingClientRect();'
                'return [r.left + r.width / 2, r.top + r.height / 2];})()')
    s.click_page(x, y)
    s.wait_for('the dialog gone after OK', 5, lambda: s.js('!document.getElementById("abort").open'))
    note = s.wait_for('a note that the game has stopped', 5, lambda: s.js(
        '!document.getElementById("cover").hidden && document.getElementById("status").textContent'))
    if 'Reload' not in note:
        raise Failure('after OK the page says %r' % note)
    log('  OK closes the dialog; the page says: ' + note)


if __name__ == '__main__':
    sys.exit(main())
