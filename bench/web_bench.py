#!/usr/bin/python3
"""The browser build's benchmark, in Debian's headless Chromium (printed figures, not a test).

    bash tools/build-web.sh && /usr/bin/python3 bench/web_bench.py [--scale 2] [--trace FILE]
        [--renderer software|opengles2]

Plays a scripted game (logo, title, selection with a ring, a CantClear mission stood still in the
start zone, then a walk into the pulses, the result, the title again) and records every pass
through the page hook Module.pulsewakePass: its start, its cost (the C++ pass: events, drawing
commands, present; with the copy onto the canvas, which the page makes at its next frame), its scene and its place in the 30-pass pacing window. The floor is a bare page
(build-web/pulsewake-web-bare, bench/web_floor.cpp) on the game's own loop, platform and pacing
that only clears and presents the canvas. Prints, per scene, mean and p95 pass time and the ratio
of the mean to the floor's; the 30-pass windows (mean, min, max, how many outside 1000 +- 20 ms);
and the page's frame rate.

--scale 2 shows both canvases at 1280x960 CSS pixels (as the page does on a large screen), so the
browser scales every frame it composites. --renderer names SDL's render driver for both pages
(SDL_RENDER_DRIVER: software draws on the CPU and puts the picture on a 2D canvas; opengles2 is
WebGL). --trace FILE records Chromium's trace for 10 s of the mission and of the bare page and
prints where the threads of each process spent that time (the page's main thread, the compositor,
the GPU process), to tell where the page loses its frames; FILE keeps the raw events.

    /usr/bin/python3 bench/web_bench.py --sizes [--browser chromium|webkit] [--busy]
        [--renderer opengles2] [--seconds 10]

--sizes: at each canvas size of today's screens (a 1000x700 page, 1920x1080 at pixel ratios 1,
1.25 and 2, a phone on its side at ratio 3; in WebKitGTK, which has no emulated pixel ratio, the
window sizes at ratio 1 and a 2600x1960 one), three pages in turn, each measured over the same
seconds: the idle page (nothing but its frame callback), the bare page (bench/web_floor.cpp: the
game's loop and pacing, clearing and showing the picture by the same copy onto a canvas of the
game's size), and the game in a CantClear mission, its pulses growing. Prints per size the passes a
second, the frames a second and the share of frames each page missed (a gap of more than 1.5 frame
intervals), and the game's figures against the idle page's and the bare page's. --busy runs a
CPU-bound program on every core beside the browser (as a player's other tabs do); --renderer
opengles2 puts the picture on the canvas through SDL's WebGL renderer instead of the 2D copy.
--browser webkit drives WebKitGTK (MiniBrowser on Xvfb, its WebGL on llvmpipe) through
WebKitWebDriver.

--json FILE (without --sizes) also writes each scene's passes, mean and p95 pass time (ms), the
bare page's under "bare page", for bench/web_size.py.
"""
import argparse
import bisect
import multiprocessing
import json
import os
import shutil
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web', 'lib'))
import browser  # noqa: E402

DIST = os.environ.get('PULSEWAKE_WEB_DIST', os.path.join(ROOT, 'dist', 'web'))
BUILD = os.environ.get('PULSEWAKE_WEB_BUILD_DIR', os.path.join(ROOT, 'build-web'))
# The game's scene names (Module.pulsewakePass hands them) as the tables print them; 'floor' is the
# bare page's.
SCENES = {'floor': 'bare page', 'logo': 'logo', 'title': 'title', 'select': 'selection',
          'mission': 'mission', 'result': 'result'}
# Every pass, and every frame the page gets (to tell windows the browser itself ran late in).
RECORDER = ('window.__passes = []; Module.pulsewakePass = function (t, d, s, w, e) {'
            ' __passes.push([t, d + (e || 0), s, w]); };'
            ' window.__frames = []; (function f(t) { __frames.push(performance.now());'
            ' requestAnimationFrame(f); })();')
BARE_PAGE = '''<!doctype html><meta charset="utf-8"><title>bare</title>
<body style="margin:0;background:#000"><canvas id="canvas" width="640" height="480"></canvas>
<script>var Module = { canvas: document.getElementById('canvas'),
  preRun: [function () { ''' + RECORDER + ''' @ENV@ }] };</script>
<script src="pulsewake-web-bare.js"></script>'''


def p95(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


def scene_now(s):
    return s.js('__passes.length ? __passes[__passes.length - 1][2] : null')


def wait_scene(s, scene, seconds):
    s.wait_for('scene %s' % scene, seconds, lambda: scene_now(s) == scene, every=0.2)


def frame_rate(s):
    return s.js('new Promise(function (done) { var n = 0, t0 = 0;'
                ' function f(t) { if (!t0) t0 = t; if (t - t0 >= 2000) done(1000 * n / (t - t0));'
                ' else { n++; requestAnimationFrame(f); } } requestAnimationFrame(f); })')


def open_game(s, page):
    """The game's page at its gate, every pass and frame recorded from then on (as an expression:
    WebDriver returns a value)."""
    s.open(s.url + page)
    s.wait_gate()
    s.js('(function () { ' + RECORDER + ' return true; })()')


def play(s, page, traces, k):
    # Clicks in game pixels (the session maps them onto the canvas as shown). The page sizes its
    # canvas itself, as for a player; the window is chosen so that it comes out k times 640x480.
    open_game(s, page)
    x, y, _, _ = s.canvas_origin()
    s.click_page(x + 320, y + 240)
    wait_scene(s, 'title', 30)
    canvas = s.js('(function(){var c=document.getElementById("canvas"), r=c.getBoundingClientRect();'
                  'return [c.width, c.height, r.width, r.height, devicePixelRatio];})()')
    print('game canvas: %dx%d device pixels, shown at %gx%g CSS pixels, pixel ratio %g' % tuple(canvas))
    if canvas[0] != 640 * k or canvas[1] != 480 * k:
        raise browser.Failure('the page did not size its canvas to %dx of 640x480' % k)
    s.move(600, 300)
    time.sleep(10)
    s.press(600, 300)
    wait_scene(s, 'select', 10)
    for _ in range(3):  # a ring each time the pointer comes onto the label
        s.move(320, 96 * 4 + 20)
        time.sleep(2.5)
        s.move(600, 40)
        time.sleep(0.5)
    s.press(320, 96 * 4 + 20)
    wait_scene(s, 'mission', 10)
    if traces is None:
        time.sleep(25)  # the countdown, then pulses growing all over the field
    else:
        time.sleep(15)
        traces['mission'] = record_trace(s, 10)
    end = time.time() + 40
    n = 0
    while scene_now(s) == 'mission' and time.time() < end:
        s.press(620, (240, 120, 360, 240)[n % 4])
        n += 1
        time.sleep(0.4)
    wait_scene(s, 'result', 10)
    time.sleep(8)
    s.press(320, 300)
    wait_scene(s, 'title', 10)
    time.sleep(3)
    return s.js('__passes')


TRACE_CATEGORIES = 'toplevel,gpu,cc,viz,blink,v8,benchmark,disabled-by-default-devtools.timeline'


def record_trace(s, seconds):
    """Chromium's trace events of every process for `seconds`."""
    s.call('Tracing.start', categories=TRACE_CATEGORIES, transferMode='ReportEvents')
    time.sleep(seconds)
    s.call('Tracing.end')
    events = []
    while True:
        message = json.loads(s.ws.recv())
        if message.get('method') == 'Tracing.dataCollected':
            events.extend(message['params']['value'])
        elif message.get('method') == 'Tracing.tracingComplete':
            return events


def busy_threads(events, seconds):
    """Per thread: its share of the time busy in top-level slices, and the slices that took most."""
    names = {}
    for e in events:
        if e.get('ph') == 'M' and e.get('name') in ('process_name', 'thread_name'):
            names[(e['name'], e['pid'], e.get('tid'))] = e['args']['name']
    slices = {}
    for e in events:
        if e.get('ph') == 'X' and 'dur' in e:
            slices.setdefault((e['pid'], e['tid']), []).append(e)
    out = []
    for (pid, tid), items in slices.items():
        items.sort(key=lambda e: (e['ts'], -e['dur']))
        end, busy, by_name = -1, 0, {}
        for e in items:
            if e['ts'] >= end:  # top level: not inside the slice before
                end = e['ts'] + e['dur']
                busy += e['dur']
            by_name[e['name']] = by_name.get(e['name'], 0) + e['dur']
        label = '%s / %s' % (names.get(('process_name', pid, None), names.get(('process_name', pid, 0), pid)),
                             names.get(('thread_name', pid, tid), tid))
        top = sorted(by_name.items(), key=lambda kv: -kv[1])[:4]
        out.append((busy / 1e3 / seconds / 10, label, top))  # percent of the time
    out.sort(key=lambda t: -t[0])
    return out


def print_trace(title, events, seconds):
    print('%s: threads busiest over %g s of trace (share of the time in top-level slices; '
          'the slices with the most time, nested ones included)' % (title, seconds))
    for share, label, top in busy_threads(events, seconds)[:8]:
        print('  %5.1f%%  %s: %s' % (share, label, ', '.join(
            '%s %.0f ms' % (n, d / 1e3) for n, d in top)))


def windows(passes, frames):
    """Each 30-pass window's length, and whether the page itself stalled during it (a gap of 2.5
    frame intervals or more between two frames: the browser was starved, whatever the game's
    pacing did; a single missed frame the pacing makes up within the window)."""
    starts = [p[0] for p in passes if p[3] == 1]
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    interval = statistics.median(gaps)
    out = []
    for a, b in zip(starts, starts[1:]):
        inside = [g for t, g in zip(frames[1:], gaps) if a < t <= b + interval]
        out.append((b - a, bool(inside) and max(inside) > 2.5 * interval))
    return out


IDLE_PAGE = '''<!doctype html><meta charset="utf-8"><title>idle</title>
<body style="margin:0;background:#000"><script>''' + RECORDER.replace('Module.pulsewakePass', 'window.unused') + '''
</script>'''
# The bare page with the canvas laid out by the game's own layout, at the size the game had.
SIZED_BARE_PAGE = '''<!doctype html><meta charset="utf-8"><title>bare</title>
<body style="margin:0;background:#000;position:relative">
<canvas id="canvas" width="640" height="480" style="position:absolute"></canvas>
<script>var Module = { canvas: document.getElementById('canvas'),
  preRun: [function () { ''' + RECORDER + ''' @ENV@ }],
  onRuntimeInitialized: function () {
    // Once main has made the window and its loop runs (laid out sooner, the floor's loop stalled).
    setTimeout(function () { Module._pulsewake_layout(@W@, @H@, devicePixelRatio); }, 1000); } };</script>
<script src="pulsewake-web-bare.js"></script>'''
# (label, CSS width, height, pixel ratio): Chromium emulates the ratio; WebKitGTK gets the window.
CHROMIUM_SIZES = [('1000x700 page', 1000, 700, 1), ('1920x1080 @1', 1920, 1080, 1),
                  ('1920x1080 @1.25', 1920, 1080, 1.25), ('1920x1080 @2', 1920, 1080, 2),
                  ('phone 844x390 @3', 844, 390, 3)]
WEBKIT_SIZES = [('1000x700 window', 1000, 700, 1), ('1920x1080 window', 1920, 1080, 1),
                ('2600x1960 window', 2600, 1960, 1)]


def measured(s, seconds):
    """Passes and frames over `seconds` from now: (passes a second, frames a second, share of frames
    missed, a pass's mean and 95th-percentile cost in ms)."""
    s.js('(window.__passes = window.__passes || [], window.__frames.length = 0,'
         ' __passes.length = 0, true)')
    time.sleep(seconds)
    passes, costs, frames = s.js('[__passes.map(function (p) { return p[0]; }),'
                                 ' __passes.map(function (p) { return p[1]; }), __frames]')
    if len(frames) < 3:
        return 0, 0, 1, 0, 0
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    interval = min(statistics.median(gaps), 1000 / 55)  # a page at 60 Hz, or one already slipping
    missed = sum(round(g / interval) - 1 for g in gaps if g > 1.5 * interval)
    span = (frames[-1] - frames[0]) / 1000
    return (len(passes) / span if passes else 0, (len(frames) - 1) / span,
            missed / (len(frames) - 1 + missed), statistics.mean(costs) if costs else 0,
            p95(costs) if costs else 0)


class Chromium:
    def __init__(self, site):
        self.session = browser.Session(site, subpath='bench/', window=(1024, 768))

    def size(self, width, height, ratio):
        self.session.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                          deviceScaleFactor=ratio, mobile=ratio >= 3, screenWidth=width,
                          screenHeight=height)

    def close(self):
        self.session.close()


class WebKit:
    def __init__(self, site):
        import webkit
        webkit.require(site)
        self.session = webkit.Session(site, subpath='bench/', screen=(2700, 2100))

    def size(self, width, height, ratio):
        self.session.set_window(width, height)

    def close(self):
        self.session.close()


# Sets the game's environment before its runtime starts (the runtime reads it once, at load): the
# page's Module gets one more preRun step as the page creates it.
ENV_SCRIPT = '''Object.defineProperty(window, 'Module', { configurable: true, set: function (m) {
  m.preRun.push(function () { m.@ENV@ });
  Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true });
} });'''


def game_page(site, env):
    """The game's page in the site, with `env` (the renderer) set where one is asked for: a copy
    of index.html that runs bench-env.js first, which the page's own policy allows."""
    if not env:
        return ''
    with open(os.path.join(site, 'bench-env.js'), 'w') as f:
        f.write(ENV_SCRIPT.replace('@ENV@', env))
    html = open(os.path.join(site, 'index.html'), encoding='utf-8').read()
    with open(os.path.join(site, 'game-env.html'), 'w', encoding='utf-8') as f:
        f.write(html.replace('<script src="share.', '<script src="bench-env.js"></script>\n<script src="share.', 1))
    return 'game-env.html'


def game_mission(s, page):
    """From the gate to a CantClear mission, its countdown over."""
    open_game(s, page)
    x, y = s.js('(function(){var r=document.getElementById("start").getBoundingClientRect();'
                'return [r.left + r.width / 2, r.top + r.height / 2];})()')
    s.click_page(x, y)
    wait_scene(s, 'title', 30)
    time.sleep(1)
    s.press(600, 300)
    wait_scene(s, 'select', 10)
    time.sleep(0.5)
    s.press(320, 96 * 4 + 20)
    wait_scene(s, 'mission', 10)
    time.sleep(6)


def size_run(args, site):
    env = "ENV.SDL_RENDER_DRIVER = '%s';" % args.renderer if args.renderer else ''
    with open(os.path.join(site, 'idle.html'), 'w') as f:
        f.write(IDLE_PAGE)
    page = game_page(site, env)  # before a session copies the site
    busy = []
    if args.busy:
        for _ in range(os.cpu_count() or 2):
            p = multiprocessing.Process(target=spin, daemon=True)
            p.start()
            busy.append(p)
    sizes = WEBKIT_SIZES if args.browser == 'webkit' else CHROMIUM_SIZES
    rows = []
    try:
        for label, width, height, ratio in sizes:
            b = (WebKit if args.browser == 'webkit' else Chromium)(site)
            try:
                s = b.session
                b.size(width, height, ratio)
                s.open(s.url + 'idle.html')
                s.wait_for('the idle page', 60, lambda: s.js('!!(window.__frames && __frames.length > 30)'))
                idle = measured(s, args.seconds)
                game_mission(s, page)
                # The game shows its picture the way asked for, or the row would compare the wrong one.
                copied = s.js('!!Module.pulsewakeShown')
                if copied != (not args.renderer):
                    raise browser.Failure('the game %s the 2D copy' % ('used' if copied else 'did not use'))
                stage = s.js('(function(){var st=document.getElementById("stage"), c=document.getElementById'
                             '("canvas");return [st.clientWidth, st.clientHeight, c.width, c.height];})()')
                game = measured(s, args.seconds)
            finally:
                b.close()
            # A browser of its own, which copies the site with this bare page in it.
            with open(os.path.join(site, 'bare.html'), 'w') as f:
                f.write(SIZED_BARE_PAGE.replace('@ENV@', env).replace('@W@', str(stage[0]))
                        .replace('@H@', str(stage[1])))
            b = (WebKit if args.browser == 'webkit' else Chromium)(site)
            try:
                s = b.session
                b.size(width, height, ratio)
                s.open(s.url + 'bare.html')
                s.wait_for('the bare page', 90, lambda: s.js('!!(window.__passes && __passes.length > 30)'))
                bare_canvas = s.js('[Module.canvas.width, Module.canvas.height]')
                if bare_canvas != stage[2:]:
                    raise browser.Failure('the bare page\'s canvas is %r, the game\'s %r' % (bare_canvas, stage[2:]))
                bare = measured(s, args.seconds)
            finally:
                b.close()
            rows.append((label, '%dx%d' % tuple(stage[2:]), idle, bare, game))
            print('%s: canvas %dx%d; idle %.1f fps %.1f%% missed; bare %.1f passes/s %.1f fps %.1f%%,'
                  ' pass %.2f ms (p95 %.2f); game %.1f passes/s %.1f fps %.1f%%, pass %.2f ms (p95 %.2f)' % (
                      (label,) + tuple(stage[2:]) + (idle[1], 100 * idle[2]) + bare[:2] + (100 * bare[2],)
                      + bare[3:] + game[:2] + (100 * game[2],) + game[3:]), flush=True)
    finally:
        for p in busy:
            p.terminate()
    print()
    print('| size | canvas | idle page: fps, missed | bare page: passes/s, fps, missed | game (CantClear '
          'mission): passes/s, fps, missed | game missed − idle missed | game passes/s − bare |'
          ' pass, bare / game: mean (p95) ms |')
    print('|---|---|---|---|---|---|---|---|')
    for label, canvas, idle, bare, game in rows:
        print('| %s | %s | %.1f, %.1f %% | %.1f, %.1f, %.1f %% | **%.1f**, %.1f, %.1f %% | %+.1f points | %+.1f |'
              ' %.2f (%.2f) / %.2f (%.2f) |' % (
                  label, canvas, idle[1], 100 * idle[2], bare[0], bare[1], 100 * bare[2], game[0], game[1],
                  100 * game[2], 100 * (game[2] - idle[2]), game[0] - bare[0], bare[3], bare[4], game[3],
                  game[4]))
    print()
    print('%s, picture put on the canvas by %s, %s; load average at the end %.1f (%d cores), %g s a page'
          % (args.browser, 'WebGL (SDL_RENDER_DRIVER=%s)' % args.renderer if args.renderer else 'the 2D copy',
             'a CPU-bound program on every core beside it' if args.busy else 'nothing run beside it',
             os.getloadavg()[0], os.cpu_count(), args.seconds))
    return 0


def spin():
    while True:
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--scale', type=int, default=1, choices=(1, 2))
    parser.add_argument('--renderer', choices=('software', 'opengles2'))
    parser.add_argument('--trace', metavar='FILE')
    parser.add_argument('--sizes', action='store_true')
    parser.add_argument('--browser', choices=('chromium', 'webkit'), default='chromium')
    parser.add_argument('--busy', action='store_true')
    parser.add_argument('--seconds', type=float, default=10)
    parser.add_argument('--json', metavar='FILE')
    args = parser.parse_args()
    if args.browser == 'webkit' and not args.sizes:
        parser.error('--browser webkit measures with --sizes only')
    browser.require(DIST)
    bare_js = os.path.join(BUILD, 'pulsewake-web-bare.js')
    if not os.path.isfile(bare_js):
        print('no %s: run bash tools/build-web.sh' % bare_js)
        return 1
    site = os.path.join(BUILD, 'bench-site')
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(DIST, site)
    for f in ('pulsewake-web-bare.js', 'pulsewake-web-bare.wasm'):
        shutil.copy(os.path.join(BUILD, f), site)
    env = "ENV.SDL_RENDER_DRIVER = '%s';" % args.renderer if args.renderer else ''
    if args.sizes:
        return size_run(args, site)
    with open(os.path.join(site, 'bare.html'), 'w') as f:
        f.write(BARE_PAGE.replace('@ENV@', env))
    # Both canvases shown at the scale asked for, before anything is drawn on them.
    size = ('document.getElementById("canvas").style.cssText = "width:%dpx;height:%dpx";'
            % (640 * args.scale, 480 * args.scale))
    # Headless Chromium's page is about 145 px shorter than its window.
    window = (720, 640) if args.scale == 1 else (1400, 1200)
    traces = {}

    with browser.Session(site, subpath='bench/', window=window) as s:
        s.open(s.url + 'bare.html')
        s.wait_for('the bare page', 30, lambda: s.js('!!(window.__passes && __passes.length > 30)'))
        s.js(size)
        fps = frame_rate(s)
        time.sleep(30)
        if args.trace:
            traces['bare page'] = record_trace(s, 10)
        bare = s.js('__passes')
        bare_frames = s.js('__frames')
    page = game_page(site, env)  # before the session copies the site
    with browser.Session(site, subpath='bench/', window=window) as s:
        game = play(s, page, traces if args.trace else None, args.scale)
        game_frames = s.js('__frames')

    floor = statistics.mean(p[1] for p in bare)
    rows = [('bare page', [p[1] for p in bare])]
    for scene in ('logo', 'title', 'select', 'mission', 'result'):
        rows.append((SCENES[scene], [p[1] for p in game if p[2] == scene]))
    if args.json:
        with open(args.json, 'w') as f:
            json.dump({name: {'passes': len(times), 'mean': statistics.mean(times), 'p95': p95(times)}
                       for name, times in rows if times}, f)
    print('| scene | passes | mean ms | p95 ms | mean / floor | p95 of the 33.3-ms budget |')
    print('|---|---|---|---|---|---|')
    for name, times in rows:
        if not times:
            continue
        mean = statistics.mean(times)
        print('| %s | %d | %.3f | %.3f | %.1f | %.1f%% |' % (
            name, len(times), mean, p95(times), mean / floor if floor > 0 else float('nan'),
            100 * p95(times) / (1000 / 30)))
    print()
    print('| 30-pass windows | count | mean ms | median ms | min ms | max ms | outside 1000 +- 20 ms |')
    print('|---|---|---|---|---|---|---|')
    for name, passes, frames in (('bare page', bare, bare_frames), ('game', game, game_frames)):
        w = windows(passes, frames)
        for label, chosen in (('all', [v for v, _ in w]),
                              ('page never stalled', [v for v, starved in w if not starved])):
            if chosen:
                print('| %s, %s | %d | %.2f | %.1f | %.1f | %.1f | %d |' % (
                    name, label, len(chosen), statistics.mean(chosen), statistics.median(chosen),
                    min(chosen), max(chosen),
                    sum(abs(v - 1000) > 20 for v in chosen)))
        missed = sum(1 for a, b in zip(frames, frames[1:]) if b - a > 1.5 * statistics.median(
            [y - x for x, y in zip(frames, frames[1:])]))
        print('| %s: frames the page missed | %d of %d | | | | | |' % (name, missed, len(frames)))
    # Where in the game the page missed them: the scene of the latest pass before each gap (the
    # first moments of a scene load its pictures and render its texts).
    interval = statistics.median([y - x for x, y in zip(game_frames, game_frames[1:])])
    by_scene = {}
    starts = [p[0] for p in game]
    for a, b in zip(game_frames, game_frames[1:]):
        if b - a > 1.5 * interval:
            i = bisect.bisect_right(starts, b) - 1
            scene = SCENES[game[i][2]] if i >= 0 else 'before the first pass'
            by_scene[scene] = by_scene.get(scene, 0) + 1
    print()
    print('game: frames missed by scene: ' + ', '.join('%s %d' % kv for kv in by_scene.items()))
    print()
    print('page frame rate (requestAnimationFrame): %.1f Hz; load average at the end %.1f (%d cores);'
          ' canvas shown at %dx; renderer %s' % (fps, os.getloadavg()[0], os.cpu_count(), args.scale,
                                                 args.renderer or "SDL's choice"))
    if args.trace:
        print()
        for title, events in traces.items():
            print_trace(title, events, 10)
        with open(args.trace, 'w') as f:
            json.dump(traces, f)
    return 0


if __name__ == '__main__':
    sys.exit(main())
