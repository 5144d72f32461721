# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib
#
# Helpers for the robustness scripts: an X server per worker, the game's window and message box,
# screenshots read as numbers, real pointer presses, bounded waits for the process to end.
# Source it from a script run at the repository root. Every wait here has a limit: a hung game is
# reported as a hang, never waited for forever.

RB_PY=/usr/bin/python3  # Debian's interpreter: python3-xlib is installed for it, not for others
RB_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/lib/check.sh
source "$RB_LIB_DIR/check.sh"
# shellcheck source=tests/lib/display.sh
source "$RB_LIB_DIR/display.sh"

rb_need_xlib() {
    "$RB_PY" -c 'import Xlib' 2>/dev/null || pw_skip "python3-xlib is not installed"
}

rb_stop_pid() {  # rb_stop_pid PIDFILE: ends the process we started, by its id only
    local pid
    [ -s "$1" ] || return 0
    pid=$(cat "$1")
    kill "$pid" 2>/dev/null
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    rm -f "$1"
}

# rb_game_window PID [TRIES]: the game window's id once it has stayed the same and viewable for a
# few polls (the renderer may remake the window while it starts). Empty when the game ended or no
# window came within TRIES polls of 0.1 s.
rb_game_window() {
    local pid=$1 tries=${2:-150} window= stable=0 id
    for _ in $(seq "$tries"); do
        kill -0 "$pid" 2>/dev/null || return 1
        id=$(xdotool search --name '^Pulsewake$' 2>/dev/null | head -n1)
        if [ -n "$id" ] && [ "$id" = "$window" ] &&
            xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then
            stable=$((stable + 1))
            if [ "$stable" -ge 3 ]; then
                echo "$id"
                return 0
            fi
        else
            stable=0
            window=$id
        fi
        sleep 0.1
    done
    return 1
}

# rb_box_window: the id of a "Process Abort!" box now on the display, or nothing. Its name is
# stored as UTF-8, which xdotool's name search does not see; xwininfo lists it.
rb_box_window() {
    timeout 5 xwininfo -root -tree 2>/dev/null | awk '/"Process Abort!"/ {print $1; exit}'
}

# rb_wait_box PID TRIES: waits for the box (polls of 0.1 s) while the process lives.
rb_wait_box() {
    local pid=$1 tries=$2 id
    for _ in $(seq "$tries"); do
        id=$(rb_box_window)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

rb_dismiss_box() { timeout 5 xdotool key --window "$1" Return 2>/dev/null; }

# rb_close WINDOW: what a window manager's close button does: a WM_DELETE_WINDOW message.
rb_close() {
    timeout 10 "$RB_PY" - "$1" <<'EOF'
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1], 0))
proto = d.intern_atom('WM_PROTOCOLS')
delete = d.intern_atom('WM_DELETE_WINDOW')
ev = protocol.event.ClientMessage(window=w, client_type=proto, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
w.send_event(ev, event_mask=X.NoEventMask)
d.sync()  # a round trip: the server has handled the message before we hang up
d.close()
EOF
}

# rb_wait_exit PID SECONDS: sets RB_STATUS to the exit status of our child PID (128+n for a
# signal), or to "hang" when it did not end in time; then it is killed with SIGKILL (a process in
# SDL's message box ignores SIGTERM). Not in a subshell: only the parent can collect the status.
rb_wait_exit() {
    local pid=$1 limit=$2
    RB_STATUS=
    for _ in $(seq $((limit * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        # Where it hangs, for the report, when the caller asked and gdb is there.
        if [ -n "${RB_HANG_LOG:-}" ] && command -v gdb >/dev/null; then
            timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt' >"$RB_HANG_LOG" 2>&1
        fi
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        RB_STATUS=hang
        return
    fi
    wait "$pid"
    RB_STATUS=$?
}

# rb_press [SECONDS]: a left press the game sees (it polls the buttons once a pass). A slow run
# (valgrind) sets RB_SLOW to a factor for every hold and wait here.
RB_SLOW=${RB_SLOW:-1}
rb_press() {
    xdotool mousedown 1
    sleep "$(awk -v s="${1:-0.15}" -v f="$RB_SLOW" 'BEGIN { print s * f }')"
    xdotool mouseup 1
}

# rb_press_through PID WINDOW SHOTFILE SCENE: a left press held until the window shows another
# scene than SCENE (or the game is gone, or 8 s times RB_SLOW have passed). The game takes a press
# where one poll sees the button up and the next sees it down; under memcheck a pass can outlast
# any fixed hold, and a press that begins and ends between two polls is never seen.
rb_press_through() {
    local pid=$1 window=$2 shot=$3 scene=$4 i
    xdotool mousedown 1
    for i in $(seq $((40 * RB_SLOW))); do
        kill -0 "$pid" 2>/dev/null || break
        rb_shot "$window" "$shot" && [ "$(rb_look "$shot" scene)" != "$scene" ] && break
        sleep 0.2
    done
    xdotool mouseup 1
}

# rb_point WINDOW X Y: the pointer to a point of the 640x480 drawing area.
rb_point() { xdotool mousemove --window "$1" "$2" "$3"; }

# rb_shot WINDOW FILE: the window's 640x480 pixels as raw RGB bytes. Under `timeout`: import on a
# window that has just gone can hang and hold the X server.
rb_shot() {
    timeout 10 import -window "$1" -depth 8 "rgb:$2" 2>/dev/null && [ -s "$2" ]
}

# rb_look FILE WHAT: reads a screenshot (raw RGB, 640x480).
#   scene   logo | title | select | mission | wait | black | other
#   ring    radius of the title's ring around the centre (pure green outline), -1 when none
#   logo    the brightest channel value in the logo's area (the logo's opacity over black)
rb_look() {
    "$RB_PY" - "$1" "$2" <<'EOF'
import sys
path, what = sys.argv[1], sys.argv[2]
W, H = 640, 480
data = open(path, 'rb').read()
if len(data) != W * H * 3:
    print(-1 if what == 'ring' else 'other'); sys.exit(0)
def px(x, y):
    i = (y * W + x) * 3
    return data[i], data[i + 1], data[i + 2]
def count(x0, y0, x1, y1, test):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*px(x, y)))
green = lambda r, g, b: g >= 240 and r <= 40 and b <= 40
white = lambda r, g, b: min(r, g, b) >= 240
red = lambda r, g, b: r >= 240 and g <= 40 and b <= 40
def dark(x0, y0, x1, y1):  # nothing at all drawn in the area; whole rows at C speed
    return all(data[(y * W + x0) * 3:(y * W + x1) * 3].count(0) == (x1 - x0) * 3 for y in range(y0, y1))
if what == 'scene':
    # The mission's HUD track: a white bar ending in a red marker at the bottom.
    if count(150, 461, 400, 469, white) > 1500 and count(630, 461, 635, 469, red) > 20:
        print('mission')
    elif count(0, 0, 150, 30, green) > 30 and count(470, 462, 640, 480, green) > 20:
        print('title')
    elif count(280, 15, 360, 40, lambda r, g, b: white(r, g, b) or (r == g == b and 160 <= r <= 180)) > 20 and count(0, 0, 150, 30, green) == 0:
        print('select')
    elif count(0, 0, 120, 14, white) > 40 and dark(0, 20, W, H):
        print('wait')
    elif dark(0, 0, W, H):
        print('black')
    elif count(0, 0, 150, 30, green) == 0 and dark(0, 0, W, 170) and dark(0, 300, W, H):
        print('logo')
    else:
        print('other')
elif what == 'ring':
    # The outline is drawn last but the credit line, in white, lies on it near the centre: look
    # along the row through the centre to the right, then along the column downwards.
    for x in range(321, W):
        if green(*px(x, 240)):
            print(x - 320); break
    else:
        for y in range(241, H):
            if green(*px(320, y)):
                print(y - 240); break
        else:
            print(-1)
elif what == 'logo':
    print(max(max(px(x, y)) for y in range(170, 300) for x in range(250, 390)))
EOF
}

# rb_play_to_mission PID DIFFICULTY SHOTFILE: from start-up through the title and the selection into
# a mission of that difficulty, each screen confirmed by a screenshot, then 1.5 s of the mission.
# Sets RB_WINDOW and RB_PLAYED to the road taken, "started>title>select>mission>plays" when all
# went well; it stops at the first screen that did not come ("..., no select (saw title)").
rb_play_to_mission() {
    local pid=$1 d=$2 shot=$3 step look i
    RB_WINDOW=$(rb_game_window "$pid" $((150 * RB_SLOW)))
    if [ -z "$RB_WINDOW" ]; then
        RB_PLAYED="no window"
        return
    fi
    RB_PLAYED=started
    rb_point "$RB_WINDOW" 10 300
    rb_press 0.4  # held: skips the logo
    for step in title select mission; do
        for i in $(seq $((40 * RB_SLOW))); do
            kill -0 "$pid" 2>/dev/null || break
            look=none
            rb_shot "$RB_WINDOW" "$shot" && look=$(rb_look "$shot" scene)
            [ "$look" = "$step" ] && break
            sleep 0.2
        done
        if [ "$look" != "$step" ]; then
            RB_PLAYED="$RB_PLAYED, no $step (saw $look)"
            return
        fi
        RB_PLAYED="$RB_PLAYED>$step"
        case "$step" in
            title)
                rb_point "$RB_WINDOW" 600 300
                rb_press_through "$pid" "$RB_WINDOW" "$shot" title
                ;;
            select)
                # The upper part of the label listens; the pointer rests there before the press.
                rb_point "$RB_WINDOW" 320 $((96 * d + 22))
                sleep 0.2
                rb_press_through "$pid" "$RB_WINDOW" "$shot" select
                ;;
        esac
    done
    # The mission's music starts in its first frame: play on for a while.
    sleep $((3 * RB_SLOW / 2)).$((3 * RB_SLOW % 2 * 5))
    if kill -0 "$pid" 2>/dev/null && rb_shot "$RB_WINDOW" "$shot" &&
        [ "$(rb_look "$shot" scene)" = mission ]; then
        RB_PLAYED="$RB_PLAYED>plays"
    fi
}

# rb_sanitizer_report FILE: true when FILE holds a sanitizer's or the C library's report.
rb_sanitizer_report() {
    grep -qE 'ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:|SUMMARY: (Address|Undefined)|stack smashing|double free|malloc\(\): |free\(\): ' "$1"
}

# rb_begin NAME: the checks and set-up every single-game script shares: data and binary present
# (BIN), a work folder (work) removed on exit together with the game and Xvfb we started, and our
# own test display as DISPLAY. The game's pid goes in $work/game.pid so the cleanup can end it.
rb_begin() {
    [ -f data/smart_font.otf ] || pw_skip "no data/ (run from the repository root)"
    BIN=${PULSEWAKE_BIN:-build/pulsewake}
    [ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"
    work=$(mktemp -d "/tmp/pulsewake-$1.XXXXXX")
    trap rb_end EXIT
    pw_display_start "$work" || pw_fail "$PW_DISPLAY_ERROR"
}
rb_end() {
    [ -s "$work/game.pid" ] && kill -9 "$(cat "$work/game.pid")" 2>/dev/null
    pw_display_stop "$work"
    rm -rf "$work"
}
