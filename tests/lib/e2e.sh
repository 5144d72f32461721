# shellcheck shell=bash disable=SC2034  # the colour tests and rates are for the sourcing scripts
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib python3-pil
#
# What the whole-game tests add to xvfb.sh (sourced here; it starts no process by itself): named
# steps with a clear failure message, a game window found again if its id changes, screenshots
# read pixel by pixel, and the sound recorded by SDL's disk audio driver measured.
#
# Screenshots are taken as 8-bit PPM and read by a small Python program through Pillow, which
# also writes them as PNGs; the same program measures the recording.
#
#   e2e_init; xvfb_start; e2e_start_game DIR COMMAND...; e2e_find_window
#   e2e_shot NAME; e2e_count "x y w h" EXPR ...; e2e_wait_for WHAT SECONDS CHECK
#   e2e_move X Y; e2e_press; e2e_close_window; e2e_wait_exit SECONDS (status in E2E_STATUS)
#   e2e_wait_for "the title" 30 e2e_title_shown; e2e_close_ends SECONDS
#
# Everything started goes through xvfb.sh, whose EXIT trap ends it and removes the scratch folder.

# shellcheck source=tests/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

E2E_WORK=$XVFB_TMP
E2E_GAME_PID=
E2E_WINDOW=
E2E_STEP="start"
E2E_SHOT=  # the last screenshot taken, kept on failure
E2E_T0=$(date +%s.%N)
E2E_PY=$XVFB_PY

e2e_elapsed() { awk -v a="$(date +%s.%N)" -v b="$E2E_T0" 'BEGIN { printf "%.2f", a - b }'; }
e2e_log() { printf '[%6.2fs] %s\n' "$(e2e_elapsed)" "$*"; }
e2e_step() { E2E_STEP=$1; e2e_log "-- $1"; }

# What a whole-game test has to add when it fails (pw_fail runs it: tests/lib/check.sh): the step,
# the game's last words, and the picture and sound it had, kept where CI keeps failures.
e2e_on_fail() {
    local keep
    echo "  at step: $E2E_STEP"
    if [ -n "$E2E_GAME_PID" ] && ! kill -0 "$E2E_GAME_PID" 2>/dev/null; then
        echo "  the game is no longer running"
    fi
    if [ -s "$E2E_WORK/game.err" ]; then
        echo "  game's standard error (last lines):"
        tail -n 10 "$E2E_WORK/game.err" | sed 's/^/    /'
    fi
    # The picture the failed check looked at, for whoever reads the log.
    if [ -n "$E2E_SHOT" ] && [ -s "$E2E_SHOT" ] && [ -n "${E2E_FAILURE_DIR:-}" ] &&
        mkdir -p "$E2E_FAILURE_DIR"; then
        keep="$E2E_FAILURE_DIR/$(basename "$0" .sh)-failure.png"
        e2e_py png "$E2E_SHOT" "$keep" 2>/dev/null && echo "  last screenshot: $keep"
    fi
    if [ -n "${E2E_AUDIO:-}" ] && [ -s "$E2E_AUDIO" ] && [ -n "${E2E_FAILURE_DIR:-}" ]; then
        keep="$E2E_FAILURE_DIR/$(basename "$0" .sh)-failure.raw"
        cp "$E2E_AUDIO" "$keep" 2>/dev/null &&
            echo "  sound so far: $keep (16-bit stereo, $E2E_RATE Hz)"
    fi
}
PW_ON_FAIL=e2e_on_fail

e2e_init() {
    e2e_write_python
    xvfb_require_tools
    "$E2E_PY" -c 'import PIL' 2>/dev/null || pw_skip "python3-pil is not installed"
}

# --- Game and window ----------------------------------------------------------------------------

e2e_start_game() {  # e2e_start_game DIR COMMAND [ARGS]: output in $E2E_WORK/game.out, game.err
    local dir=$1
    shift
    xvfb_spawn game --cwd "$dir" "$@"
    E2E_GAME_PID=$XVFB_LAST_PID
}

e2e_game_alive() {
    kill -0 "$E2E_GAME_PID" 2>/dev/null && [[ $(ps -o stat= -p "$E2E_GAME_PID" 2>/dev/null) != Z* ]]
}

e2e_find_window() {  # e2e_find_window [SECONDS]: the game window once its id is stable
    e2e_game_alive || pw_fail "the game is not running"
    E2E_WINDOW=$(xvfb_wait_window Pulsewake "${1:-20}") ||
        pw_fail "no stable, viewable game window within ${1:-20}s"
    # E2E_WINDOW_SIZE: the size expected where the screen gives the window more than 640x480.
    # The window may be mapped first and sized after (Wine under load does so): its size is given
    # up to 5 s to settle.
    local size tries=0
    size=$(xvfb_window_size "$E2E_WINDOW")
    while [ "$size" != "${E2E_WINDOW_SIZE:-640x480}" ] && [ $tries -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
        size=$(xvfb_window_size "$E2E_WINDOW")
    done
    [ "$size" = "${E2E_WINDOW_SIZE:-640x480}" ] ||
        pw_fail "the game window is $size, not ${E2E_WINDOW_SIZE:-640x480}"
}

# --- Screenshots and pixels ---------------------------------------------------------------------

e2e_shot() {  # e2e_shot NAME: the game window into $E2E_WORK/NAME.ppm, path in E2E_SHOT
    local out="$E2E_WORK/$1.ppm" try
    for try in 1 2 3; do
        e2e_game_alive || pw_fail "the game ended (while taking screenshot $1)"
        # import on a window that has gone can hang and hold the server: check, and bound it.
        if ! xvfb_viewable "$E2E_WINDOW"; then
            e2e_log "window $E2E_WINDOW is gone; looking for the game window again"
            e2e_find_window 10
        fi
        rm -f "$out"
        if timeout 10 import -window "$E2E_WINDOW" -depth 8 "ppm:$out" 2>>"$E2E_WORK/import.log" &&
            [ -s "$out" ]; then
            E2E_SHOT=$out
            return 0
        fi
        e2e_log "screenshot $1 failed (try $try): $(tail -n1 "$E2E_WORK/import.log" 2>/dev/null)"
        sleep 0.3
    done
    pw_fail "no screenshot of the game window ($1) after 3 tries"
}

# e2e_count RECT EXPR [RECT EXPR ...]: pixels of the last screenshot in each RECT ("x y w h")
# for which the Python expression over r, g, b (0..255) holds, printed space-separated.
e2e_count() {
    local args=() rect
    while [ $# -ge 2 ]; do
        read -r -a rect <<<"$1"
        args+=("${rect[@]}" "$2")
        shift 2
    done
    e2e_py count "$E2E_SHOT" "${args[@]}"
}

e2e_save_png() {  # e2e_save_png OUT.png: the last screenshot as a PNG
    e2e_py png "$E2E_SHOT" "$1" || pw_fail "cannot write $1"
}

# Colour tests for e2e_count, used by the scripts that source this.
E2E_WHITE='r > 235 and g > 235 and b > 235'
E2E_GREEN='g > 200 and r < 60 and b < 60'
E2E_RED='r > 200 and g < 60 and b < 60'
E2E_GREY='abs(r - 170) <= 6 and abs(g - 170) <= 6 and abs(b - 170) <= 6'
E2E_TINT='g > r + 40 and g > b + 40'  # anything under a translucent green disc
E2E_LIT='r + g + b > 30'
# A major line of the background grid: dim teal over the near-black floor.
E2E_GRIDLINE='30 <= g < 120 and b >= 30 and g - r >= 15 and abs(g - b) <= 15'

# Checks of the last screenshot, for e2e_wait_for: the title (its green name over the grid) and
# the selection (five white labels, no green name).
E2E_NAME="0 0 130 30"
e2e_title_shown() {
    local c
    read -r -a c <<<"$(e2e_count "$E2E_NAME" "$E2E_GREEN" "0 80 640 1" "$E2E_GRIDLINE")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 300 ]
}
e2e_select_shown() {
    local i n
    for i in 0 1 2 3 4; do
        n=$(e2e_count "220 $((96 * i + 15)) 200 25" "$E2E_WHITE") && [ "$n" -gt 20 ] || return 1
    done
    [ "$(e2e_count "$E2E_NAME" "$E2E_GREEN")" -eq 0 ]
}

# e2e_wait_for WHAT SECONDS CHECK: screenshots until CHECK (a function reading the last shot)
# succeeds; fails naming WHAT when time runs out.
e2e_wait_for() {
    local what=$1 limit=$2 check=$3 end
    end=$(($(date +%s) + limit))
    while :; do
        e2e_shot wait
        "$check" && return 0
        [ "$(date +%s)" -lt "$end" ] || pw_fail "$what did not show within ${limit}s"
        sleep 0.15
    done
}

# --- Pointer and window manager -----------------------------------------------------------------

e2e_move() { xdotool mousemove --window "$E2E_WINDOW" "$1" "$2" || pw_fail "cannot move the pointer"; }

e2e_press() {  # a press where the pointer is; xvfb_click's gap, so a once-a-pass poll sees it
    xdotool mousedown 1 || pw_fail "cannot press the button"
    sleep 0.1
    xdotool mouseup 1 || pw_fail "cannot release the button"
}

e2e_close_window() {
    xvfb_close_window "$E2E_WINDOW" || pw_fail "cannot send WM_DELETE_WINDOW to window $E2E_WINDOW"
}

e2e_wait_exit() {  # e2e_wait_exit SECONDS: the game's exit status in E2E_STATUS
    xvfb_wait_exit "$E2E_GAME_PID" "$1"
    E2E_STATUS=$?
    local pid=$E2E_GAME_PID
    E2E_GAME_PID=
    [ "$E2E_STATUS" != 124 ] || pw_fail "the game (pid $pid) still ran $1 s after the close request"
}

# e2e_close_ends SECONDS [WHAT]: closes the window and fails unless the game then ends with status
# 0 within SECONDS ("WHAT ended the game with status N"; WHAT is "closing the window" unless given).
e2e_close_ends() {
    e2e_close_window
    e2e_wait_exit "$1"
    [ "$E2E_STATUS" = 0 ] || pw_fail "${2:-closing the window} ended the game with status $E2E_STATUS"
}

# --- Sound --------------------------------------------------------------------------------------

# SDL's disk driver writes what the mixer plays, 16-bit little-endian stereo at the rate the game
# opens (44100 Hz), in real time. Its size at a moment marks where that moment is in the sound.
E2E_RATE=44100
E2E_BYTES_PER_SECOND=$((E2E_RATE * 4))
e2e_audio_mark() { stat -c %s "$E2E_AUDIO" 2>/dev/null || echo 0; }
e2e_rms() { e2e_py rms "$E2E_AUDIO" "$1" "$2"; }  # e2e_rms FROM TO (bytes)

# --- The Python side ----------------------------------------------------------------------------

e2e_py() { "$E2E_PY" "$E2E_WORK/e2e.py" "$@"; }

e2e_write_python() {
    cat >"$E2E_WORK/e2e.py" <<'PY'
import array, math, sys
from PIL import Image

def read_picture(path):
    # (width, height, RGB bytes) of a screenshot: the 8-bit PPM that `import -depth 8` writes.
    with Image.open(path) as picture:
        if picture.mode != 'RGB':
            sys.exit('not an 8-bit RGB picture: ' + path)
        return picture.width, picture.height, picture.tobytes()

def count(path, args):
    w, h, px = read_picture(path)
    out = []
    for i in range(0, len(args), 5):
        x, y, cw, ch = (int(v) for v in args[i:i + 4])
        x0, x1 = max(0, x), min(w, x + cw)
        # One compiled generator per rectangle: far faster than a call per pixel.
        test = eval('lambda row: sum(1 for r, g, b in zip(row[0::3], row[1::3], row[2::3]) if '
                    + args[i + 4] + ')')
        n = 0
        for yy in range(max(0, y), min(h, y + ch)):
            if x1 > x0:
                n += test(px[(yy * w + x0) * 3:(yy * w + x1) * 3])
        out.append(str(n))
    print(' '.join(out))

def png(path, out):
    with Image.open(path) as picture:
        picture.save(out, 'PNG', optimize=True)

def samples(path, start, end):
    start -= start % 4
    end -= end % 4
    with open(path, 'rb') as f:
        f.seek(start)
        a = array.array('h')
        a.frombytes(f.read(max(0, end - start)))
    if sys.byteorder != 'little':
        a.byteswap()
    return a

def rms_of(a):
    return math.sqrt(sum(v * v for v in a) / len(a)) if len(a) else 0.0

def rms(path, start, end):
    print('%.1f' % rms_of(samples(path, int(start), int(end))))

def envelope(path, start, end, step):
    # RMS of each step-byte slice from start to end, one per line.
    start, end, step = int(start), int(end), int(step)
    a = samples(path, start, end)
    n = step // 2
    for i in range(0, len(a) - n + 1, n):
        print('%.1f' % rms_of(a[i:i + n]))

def fade(path, start, end, level):
    # Where the sound falls silent between start and end, and how it got there. Judged by shape,
    # not by duration: a loaded machine runs the game's passes slower than real time, which
    # stretches a fade, while a cut stays a cut.
    level = float(level)
    a = samples(path, int(start), int(end))
    n = 2 * 1470  # 1/30 s of stereo samples
    env = [rms_of(a[i:i + n]) for i in range(0, len(a) - n + 1, n)]
    audible = [i for i, v in enumerate(env) if v > 0.02 * level]
    if not audible:
        sys.exit('no sound at all from the countdown to the result')
    last = audible[-1]
    if last == len(env) - 1:
        sys.exit('the sound is still playing when the result shows (level %.0f)' % env[last])
    # The last moment the music was near its level, on a 7-slice average.
    smooth = lambda i: sum(env[max(0, i - 3):i + 4]) / len(env[max(0, i - 3):i + 4])
    loud = [i for i in range(last + 1) if smooth(i) >= 0.5 * level]
    if not loud:
        sys.exit('the music never played at its level (%.0f) before it stopped' % level)
    fall = last - loud[-1]
    end = sum(env[last - 5:last + 1]) / 6 if last >= 5 else env[last]
    print('level %.0f; down from half of it to silence in %.2f s, %.0f at the end; '
          'then silent for %.2f s' % (level, fall / 30, end, (len(env) - 1 - last) / 30))
    if end > 0.25 * level or fall < 9:
        sys.exit('the music stops without fading out')

def pcm(path):
    a = array.array('h')
    with open(path, 'rb') as f:
        a.frombytes(f.read())
    if sys.byteorder != 'little':
        a.byteswap()
    return a

def first_nonzero(a, start=0):
    for i in range(start, len(a)):
        if a[i]:
            return i
    return -1

def gain(rec, r0, track, t0, frames):
    # The factor that best turns the track into the recording over `frames` frames from the two
    # positions (least squares), and how much of the recording that leaves unexplained.
    n = 2 * frames
    x = track[t0:t0 + n]
    y = rec[r0:r0 + n]
    xx = sum(v * v for v in x)
    if len(x) < n or len(y) < n or xx == 0:
        return 0.0, 1.0, 0.0
    g = sum(a * b for a, b in zip(x, y)) / xx
    yy = sum(v * v for v in y)
    rest = sum((b - g * a) ** 2 for a, b in zip(x, y))
    return g, (rest / yy if yy else 0.0), math.sqrt(xx / n)

def db(v):
    return 20 * math.log10(v) if v > 0 else -999.0

def stop(rec_path, title_path, mission_path, click, after):
    # The title as the selection's click stops it: the recording follows the title decoded on its
    # own sample for sample until the click, then lets it go over a few milliseconds. Then the
    # mission's music: the levels of both as heard, each the factor the game plays it at (found
    # from the recording) times the whole track's own RMS.
    rec, title, mission = pcm(rec_path), pcm(title_path), pcm(mission_path)
    r0, t0 = first_nonzero(rec), first_nonzero(title)
    if r0 < 0 or t0 < 0:
        sys.exit('no title in the recording')
    off = (r0 - t0) & ~1
    if off < 0:
        sys.exit('the recording starts inside the title')
    # Where the recording leaves the title.
    leave = -1
    for i in range(t0, min(len(title), len(rec) - off)):
        if abs(rec[off + i] - title[i]) > 2:
            leave = i & ~1
            break
    if leave < 0:
        sys.exit('the recording never leaves the title')
    at = (off + leave) * 2  # bytes into the recording
    if at < int(click) - 8 * 8192 or at > int(after):
        sys.exit('the recording leaves the title at %.2f s, not at the click (%.2f..%.2f s)' %
                 (at / 176400, int(click) / 176400, int(after) / 176400))
    followed = (leave - t0) / 88200
    ms = 88  # stereo samples in a millisecond, near enough (44.1 frames)
    g1, rest1, lvl1 = gain(rec, off + leave + ms, title, leave + ms, 22)
    g4, rest4, _ = gain(rec, off + leave + 4 * ms, title, leave + 4 * ms, 22)
    print('followed the title for %.2f s; 1 ms after leaving it the title is at %.2f of its level '
          '(unexplained %.3f, title there at RMS %.0f), at 4 ms %.2f' % (followed, g1, rest1, lvl1, g4))
    if lvl1 < 100:
        sys.exit('the title is too quiet where it was stopped to judge the stop')
    if not (0.1 < g1 < 0.985) or rest1 > 0.1:
        sys.exit('the title is cut: 1 ms after the stop it is at %.2f of its level, unexplained %.2f '
                 '(a fade keeps it there, lower)' % (g1, rest1))
    if not g4 < g1:
        sys.exit('the title does not fade after the stop (%.2f at 1 ms, %.2f at 4 ms)' % (g1, g4))
    # The mission's music starts from its beginning once the title has gone.
    m0 = first_nonzero(mission)
    r1 = first_nonzero(rec, off + leave + 20 * ms)
    if r1 < 0 or m0 < 0:
        sys.exit('no mission music after the title stopped')
    r1 &= ~1
    gt, _, _ = gain(rec, off + t0, title, t0, 44100)
    gm, restm, _ = gain(rec, r1, mission, m0, 30000)
    heard_t = db(gt) + db(math.sqrt(sum(v * v for v in title[::7]) / len(title[::7])) / 32768)
    heard_m = db(gm) + db(math.sqrt(sum(v * v for v in mission[::7]) / len(mission[::7])) / 32768)
    print('as heard: title %.2f dBFS RMS (played at %.3f), mission %.2f dBFS RMS (played at %.3f, '
          'unexplained %.3f): %.2f dB apart' % (heard_t, gt, heard_m, gm, restm, heard_m - heard_t))
    if restm > 0.05:
        sys.exit('the recording after the stop is not the mission\'s music from its start')
    if abs(heard_m - heard_t) > 3.0:
        sys.exit('the mission is heard %.2f dB from the title (needs within 3 dB)' % (heard_m - heard_t))

def desktop_exec(path):
    # The program a desktop entry's Exec line starts, unescaped as desktops do: first the string
    # escapes of the file, then the quoting of the command line.
    for line in open(path, encoding='utf-8'):
        if line.startswith('Exec='):
            value = line[5:].rstrip('\n')
            break
    else:
        sys.exit('no Exec line in ' + path)
    text, i = '', 0
    while i < len(value):
        if value[i] == '\\' and i + 1 < len(value):
            text += {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r'}.get(value[i + 1], value[i + 1])
            i += 2
        else:
            text += value[i]
            i += 1
    if text.startswith('"'):
        prog, i = '', 1
        while i < len(text) and text[i] != '"':
            if text[i] == '\\':
                i += 1
            prog += text[i]
            i += 1
    else:
        prog = text.split(' ')[0]
    print(prog.replace('%%', '%'))

def size(path):
    w, h, _ = read_picture(path)
    print(w, h)

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == 'count':
    count(args[0], args[1:])
elif cmd == 'png':
    png(args[0], args[1])
elif cmd == 'rms':
    rms(*args)
elif cmd == 'envelope':
    envelope(*args)
elif cmd == 'fade':
    fade(*args)
elif cmd == 'stop':
    stop(*args)
elif cmd == 'desktop-exec':
    desktop_exec(args[0])
elif cmd == 'size':
    size(args[0])
else:
    sys.exit('unknown command ' + cmd)
PY
}
