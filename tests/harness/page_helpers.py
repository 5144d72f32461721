#!/usr/bin/python3
"""The helpers every page test stands on (tests/lib/session.py, browser.py), as test_helpers.sh
holds the shell's to account:
  1. a test run through session.main ends with one line and the exit status CTest reads: PASS and
     0; a failure's reason (after the step it failed in) and 1; the failed cases named and 1, each
     case run whatever the one before it did; a skip 77, and 1 under CI=true; PASS naming the
     cases when only some ran;
  2. screenshots through Pillow: a picture written by write_png reads back byte for byte, an RGBA
     screenshot reads as its colours without their alpha, and what is not a PNG is a Failure.
"""
import io
import os
import subprocess
import sys
import tempfile

LIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib')
sys.path.insert(0, LIB)
import session  # noqa: E402

if session.Image is None:
    session.skip_or_fail('python3-pil is not installed (run with /usr/bin/python3)')
import browser  # noqa: E402
from session import Failure, Image  # noqa: E402

FAILS = []


def check(text, ok):
    print('%s %s' % ('ok  ' if ok else 'FAIL', text), flush=True)
    if not ok:
        FAILS.append(text)


# --- 1. How a test ends --------------------------------------------------------------------------
# (what, the body of test(), CI, the command line, the status, lines the output must hold)
ENDS = [
    ('a test that passes', 'pass', None, [], 0, ['PASS: all of it']),
    ('a failure names its step', 'session.step("the gate")\nraise Failure("no gate")', None, [], 1,
     ['FAIL [the gate]: no gate']),
    ('a failure before any step', 'raise Failure("no build")', None, [], 1, ['FAIL: no build']),
    ('a failed case is named, the next case still runs',
     'failed = []\n'
     'session.case("one", lambda: None, failed)\n'
     'session.case("two", broken, failed)\n'
     'session.case("three", lambda: print("three ran"), failed)\n'
     'return failed', None, [], 1, ['FAIL [two]: broken', 'three ran', 'FAIL: two']),
    ('a skip', 'session.skip_or_fail("no browser")', None, [], 77, ['SKIP: no browser']),
    ('a skip under CI=true fails', 'session.skip_or_fail("no browser")', 'true', [], 1,
     ['FAIL: no browser (CI=true: every tool must be there)']),
    ('only some cases run', 'return []', None, ['one', 'three'], 0, ['PASS (only one, three): all of it']),
]

PROGRAM = '''import sys
sys.path.insert(0, %r)
import session
from session import Failure


def broken():
    raise Failure("broken")


def test():
%s


session.main(test, "all of it", sys.argv[1:])
'''

for what, body, ci, args, status, lines in ENDS:
    env = dict(os.environ)
    env.pop('CI', None)
    if ci:
        env['CI'] = ci
    program = PROGRAM % (LIB, '\n'.join('    ' + line for line in body.split('\n')))
    done = subprocess.run([sys.executable, '-c', program] + args, env=env, capture_output=True,
                          text=True, timeout=60)
    out = (done.stdout + done.stderr).splitlines()
    missing = [line for line in lines if line not in out]
    check('%s: exit %d (wanted %d)%s' % (what, done.returncode, status,
                                         ', missing %r in %r' % (missing, out) if missing else ''),
          done.returncode == status and not missing)

# --- 2. Pictures ---------------------------------------------------------------------------------
w, h = 3, 2
px = bytes(range(7, 7 + w * h * 3))
with tempfile.TemporaryDirectory(prefix='pulsewake-page-helpers-') as tmp:
    path = os.path.join(tmp, 'shot.png')
    browser.write_png((w, h, px), path)
    with open(path, 'rb') as f:
        data = f.read()
check('write_png writes a PNG', data.startswith(b'\x89PNG\r\n\x1a\n'))
check('a written picture reads back the same', browser.decode_png(data) == (w, h, px))

rgba = Image.new('RGBA', (2, 1))
rgba.putdata([(10, 20, 30, 0), (200, 100, 50, 128)])
out = io.BytesIO()
rgba.save(out, 'PNG')
check('an RGBA screenshot reads as its colours, the alpha dropped',
      browser.decode_png(out.getvalue()) == (2, 1, bytes([10, 20, 30, 200, 100, 50])))

ppm = io.BytesIO()
Image.new('RGB', (2, 2)).save(ppm, 'PPM')
for what, data in (('a PPM', ppm.getvalue()), ('a PNG cut short', out.getvalue()[:40]),
                   ('no picture', b'<html>')):
    try:
        browser.decode_png(data)
        check('%s is refused as a PNG' % what, False)
    except Failure as e:
        check('%s is refused as a PNG (%s)' % (what, e), True)

if FAILS:
    print('FAIL: %d checks failed' % len(FAILS))
    sys.exit(1)
print('PASS')
