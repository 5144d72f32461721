#!/usr/bin/python3
"""A looped track's seam as the browser plays it, in Debian's headless Chromium.

The browser build (dist/web, or PULSEWAKE_WEB_DIST) with its AudioContext made to run at 44.1 kHz
before the page's own scripts: through the gate, title and selection to a mission on Easy, the
character left in the safe start zone until its music loops. Every buffer the game's sound node
puts out (both channels, once SDL has filled it) is recorded in the page as 16-bit samples and
fetched in pieces. The Easy track, as Linux's SDL_mixer decodes it (tools/pulsewake_probe.c), must
be found in the recording twice, its second play starting within 1 ms of where the first ended:
the same measure as tests/deps/loop_seam.sh on Linux and under Wine.

    CI=true /usr/bin/python3 tests/web/web_loop_seam.py
Exit 0 pass, 1 fail, 77 skipped (a tool or the build is missing; a failure under CI=true).
"""
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import browser  # noqa: E402
import session  # noqa: E402
from browser import Failure  # noqa: E402
from screens import EASY, is_mission, is_selection, is_title  # noqa: E402
from session import DIST, ROOT, log, step  # noqa: E402

TRACK = 'game_easy'
RATE = 44100
MAX_SEAM_FRAMES = 44  # 1 ms at 44.1 kHz
AFTER_LOOP = 5 * RATE  # frames recorded past the end of the first play
CHUNK = 256 * 1024  # bytes of recording per DevTools message (before base64)


# Before any script of the page: every AudioContext it makes runs at 44.1 kHz, the rate of the
# Linux decode, so its samples compare one for one (no resampling anywhere).
AT_44100 = """(function () {
  function at44100(Base) {
    if (!Base) return Base;
    return class extends Base {
      constructor(options) { super(Object.assign({}, options || {}, {sampleRate: %d})); }
    };
  }
  var Wrapped = at44100(window.AudioContext || window.webkitAudioContext);
  if (Wrapped) { window.AudioContext = Wrapped; window.webkitAudioContext = Wrapped; }
})();""" % RATE

# What the game's sound node puts out, after SDL's own handler has filled each buffer. SDL turns
# the mixer's 16-bit samples into floats as s / 32768 (exact in a float), so s = f * 32768 gives
# them back bit for bit (scaling by 32767 would be off by up to one step at full scale). Rounding
# only matters for a float not made that way (counted in `off`, logged), at most half a step,
# far inside what the seam's correlation notices; a 1.0 clamps to 32767 rather than wrapping.
RECORD = """(function () {
  window.__rec = {pieces: [], frames: 0, off: 0};
  var node = pulsewake.soundNode(), play = node.onaudioprocess;
  node.onaudioprocess = function (e) {
    play.call(this, e);
    var b = e.outputBuffer, n = b.length, out = new Int16Array(2 * n);
    var l = b.getChannelData(0), r = b.getChannelData(b.numberOfChannels > 1 ? 1 : 0);
    for (var i = 0; i < n; i++) {
      var a = l[i] * 32768, c = r[i] * 32768, ra = Math.round(a), rc = Math.round(c);
      if (a !== ra || c !== rc) __rec.off++;
      out[2 * i] = Math.max(-32768, Math.min(32767, ra));
      out[2 * i + 1] = Math.max(-32768, Math.min(32767, rc));
    }
    __rec.pieces.push(out);
    __rec.frames += n;
  };
  return true;
})()"""

# The recording as one little-endian byte array, then base64 pieces of it on request.
JOIN = """(function () {
  window.__recording = null;
  var all = new Int16Array(2 * __rec.frames), at = 0;
  __rec.pieces.forEach(function (p) { all.set(p, at); at += p.length; });
  window.__recording = new Uint8Array(all.buffer);
  return __recording.length;
})()"""

PIECE = """(function (from, to) {
  var b = __recording.subarray(from, to), s = '';
  for (var i = 0; i < b.length; i += 8192)
    s += String.fromCharCode.apply(null, b.subarray(i, Math.min(i + 8192, b.length)));
  return btoa(s);
})(%d, %d)"""


def reference(work):
    """Builds the probe and the comparison against Debian's SDL2 and decodes the track twice in a
    row as Linux plays it. Returns (probe, pcm_compare, reference.raw, track length in frames)."""
    if not shutil.which('gcc'):
        browser.skip_or_fail('gcc is not installed')
    if subprocess.call(['pkg-config', '--exists', 'SDL2_mixer', 'SDL2_image', 'sdl2'],
                       stderr=subprocess.DEVNULL) != 0:
        browser.skip_or_fail("Debian's SDL2 development packages are not installed")
    flags = subprocess.check_output(['pkg-config', '--cflags', '--libs', 'sdl2', 'SDL2_image',
                                     'SDL2_mixer'], text=True).split()
    probe, compare = os.path.join(work, 'probe'), os.path.join(work, 'pcm_compare')
    for out, args in ((probe, [os.path.join(ROOT, 'tools', 'pulsewake_probe.c')] + flags),
                      (compare, [os.path.join(ROOT, 'tests', 'deps', 'pcm_compare.c'), '-lm'])):
        built = subprocess.run(['gcc', '-O2', '-o', out] + args, capture_output=True, text=True)
        if built.returncode != 0:
            raise Failure('cannot build %s: %s' % (os.path.basename(args[0]), built.stderr[-2000:]))
    ref = os.path.join(work, 'ref.raw')
    env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE='/dev/null', SDL_DISKAUDIODELAY='0')
    decoded = subprocess.run([probe, 'music', os.path.join(ROOT, 'data', 'bgm', TRACK + '.mp3'), '2', ref],
                             env=env, capture_output=True, text=True)
    if decoded.returncode != 0:
        raise Failure('cannot decode data/bgm/%s.mp3: %s' % (TRACK, decoded.stderr[-2000:]))
    line = subprocess.run([compare, ref, ref], capture_output=True, text=True).stdout
    m = re.search(r'^ref_frames=(\d+) ', line)
    if not m or 'ref_loop=no' in line:
        raise Failure('no loop length in the reference decode: %r' % line)
    return probe, compare, ref, int(m.group(1))


def test():
    browser.require(DIST)
    work = tempfile.mkdtemp(prefix='pulsewake-seam-')
    try:
        step('reference')
        _, compare, ref, length = reference(work)
        log('%s: %d frames (%.2f s) as Linux decodes it' % (TRACK, length, length / RATE))
        with browser.Session(DIST, subpath='games/pulsewake/') as s:
            try:
                run(s, work, compare, ref, length)
            except Failure:
                if s.console_errors:
                    log('console errors: %r' % s.console_errors)
                raise
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(s, work, compare, ref, length):
    step('gate')
    # 1024x600: the picture at 1x, so the screens' places are the canvas' own pixels.
    s.call('Emulation.setDeviceMetricsOverride', width=1024, height=600, deviceScaleFactor=1,
           mobile=False)
    s.open(s.url, before=AT_44100)
    s.wait_gate(what='the "Click to start" gate after loading the data')
    x, y, w, h = s.canvas_origin()
    s.click_page(x + w / 2, y + h / 2)

    step('title')
    s.wait_for('the title', 30, lambda: is_title(s.shot()))
    s.wait_for('the AudioContext running', 10, lambda: s.js(
        '!!(pulsewake.audio() && pulsewake.audio().state === "running")'))
    rate = s.js('pulsewake.audio().sampleRate')
    log('AudioContext running at %s Hz' % rate)
    if rate != RATE:
        raise Failure('the AudioContext runs at %s Hz, not %d' % (rate, RATE))

    step('selection')
    s.move(600, 300)
    s.press(600, 300)
    s.wait_for('the selection', 10, lambda: is_selection(s.shot()))
    s.move(*EASY)
    time.sleep(0.5)

    step('mission on Easy')
    # From before the press: the track's first second must be in the recording.
    s.js(RECORD)
    s.press(*EASY)
    s.wait_for("the mission's HUD", 10, lambda: is_mission(s.shot()))
    mark = s.js('__rec.frames')
    log("mission's HUD at recorded frame %d" % mark)
    # Standing still in the start zone until the track has played once and a few seconds more.
    want = mark + length + AFTER_LOOP
    s.wait_for('%d frames recorded' % want, length / RATE + 60,
               lambda: s.js('__rec.frames') >= want, every=1)
    if not is_mission(s.shot()):
        raise Failure('the mission did not last until the music looped')
    log('still in the mission after %d recorded frames' % s.js('__rec.frames'))

    step('seam')
    size = s.js(JOIN)
    rec = os.path.join(work, 'web.raw')
    with open(rec, 'wb') as f:
        for at in range(0, size, CHUNK):
            f.write(base64.b64decode(s.js(PIECE % (at, min(at + CHUNK, size)))))
    if os.path.getsize(rec) != size:
        raise Failure('fetched %d bytes of a %d-byte recording' % (os.path.getsize(rec), size))
    log('recording: %d frames (%.2f s), %d of them off the 16-bit grid' % (
        size // 4, size / 4 / RATE, s.js('__rec.off')))
    done = subprocess.run([compare, 'seam', ref, rec], capture_output=True, text=True)
    result = (done.stdout + done.stderr).strip()
    log(result)
    if done.returncode != 0:
        raise Failure("the track's two plays were not found in the recording: " + result)
    m = re.search(r' seam_frames=(-?\d+) seam_ms=(\S+) .*gain_db=(\S+)', result)
    if not m:
        raise Failure('no seam measured: ' + result)
    seam, ms, gain = int(m.group(1)), m.group(2), float(m.group(3))
    if abs(seam) > MAX_SEAM_FRAMES:
        raise Failure('the second play starts %d frames from where the first ended (allowed: %d)'
                      % (seam, MAX_SEAM_FRAMES))
    s.check_console()
    log('the second play of %s starts %d frames (%s ms) from where the first ended; level %.3f dB '
        'against the Linux decode (the game plays its music below full volume, as on Linux)'
        % (TRACK, seam, ms, gain))


if __name__ == '__main__':
    session.main(test, 'in Chromium the second play of %s starts within %d frames of where the first ended'
                 % (TRACK, MAX_SEAM_FRAMES))
