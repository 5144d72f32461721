# shellcheck shell=bash
# needs: xvfb (x11-utils for the readiness checks, openbox for --wm)
#
# A test display: Xvfb on a display number it picks itself (no clash with other tests running at
# the same time), with or without a window manager. Source it, or run it as a command for a
# program in another language:
#
#   pw_display_start DIR [--wm] [--screen WxH] || pw_fail "$PW_DISPLAY_ERROR"
#   ... DISPLAY is exported, PW_XVFB_PID is the server's id ...
#   pw_display_stop DIR
#
#   bash tests/lib/display.sh DIR [--wm] [--screen WxH]
#       prints "DISPLAY=:N" once the display answers and holds it until it gets SIGTERM or SIGINT.
#
# DIR holds the server's logs and DIR/display.pids, the ids of what was started (so a display
# started in a subshell can be stopped from anywhere). The screen is 1024x768 unless --screen.

# pw_display_start DIR [--wm] [--screen WxH]: returns 1, with the reason in PW_DISPLAY_ERROR and
# nothing left running, when the server or the window manager does not come up.
pw_display_start() {
    local dir=$1 screen=1024x768 wm=0 n
    shift
    while [ $# -gt 0 ]; do
        case $1 in
            --wm) wm=1 ;;
            --screen) screen=$2; shift ;;
            *) PW_DISPLAY_ERROR="pw_display_start: unknown option $1"; return 1 ;;
        esac
        shift
    done
    PW_DISPLAY_ERROR=
    mkdir -p "$dir"
    : >"$dir/display"
    : >"$dir/display.pids"
    # -noreset: a server that resets as one game closes refuses the next game that connects
    # meanwhile. Its output goes to a file, or a caller's $(...) would wait for it.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    PW_XVFB_PID=$!
    echo "$PW_XVFB_PID" >>"$dir/display.pids"
    for ((n = 0; n < 100; n++)); do
        [ -s "$dir/display" ] && break
        kill -0 "$PW_XVFB_PID" 2>/dev/null || break  # it will not come: missing, or refused
        sleep 0.1
    done
    if [ ! -s "$dir/display" ]; then
        PW_DISPLAY_ERROR="Xvfb did not start: $(cat "$dir/xvfb.log")"
        pw_display_stop "$dir"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$dir/display" | tr -d '[:space:]')"
    export DISPLAY
    unset WAYLAND_DISPLAY
    if command -v xdpyinfo >/dev/null; then
        for ((n = 0; n < 50; n++)); do
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        if ! xdpyinfo >/dev/null 2>&1; then
            PW_DISPLAY_ERROR="X server $DISPLAY does not answer"
            pw_display_stop "$dir"
            return 1
        fi
    fi
    ((wm)) || return 0
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    echo $! >>"$dir/display.pids"
    for ((n = 0; n < 50; n++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    PW_DISPLAY_ERROR="openbox did not start: $(cat "$dir/openbox.log")"
    pw_display_stop "$dir"
    return 1
}

# pw_display_stop DIR: ends what pw_display_start DIR started, window manager first, by the ids it
# wrote down: SIGTERM, then SIGKILL for whatever still runs after 3 s.
pw_display_stop() {
    local file=$1/display.pids pid n
    [ -s "$file" ] || return 0
    # Each step may find the process gone already: none may end a caller running under set -e.
    for pid in $(tac "$file"); do
        kill -TERM "$pid" 2>/dev/null || true
        for ((n = 0; n < 30; n++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    : >"$file"
    return 0
}

# As a command: a display for as long as the caller wants it.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    [ $# -ge 1 ] || { echo "usage: $0 DIR [--wm] [--screen WxH]" >&2; exit 2; }
    trap 'pw_display_stop "$1"' EXIT
    trap 'exit 0' TERM INT
    pw_display_start "$@" || { echo "FAIL: $PW_DISPLAY_ERROR" >&2; exit 1; }
    echo "DISPLAY=$DISPLAY"
    wait "$PW_XVFB_PID"  # a signal ends the wait, and its trap the script
    echo "FAIL: Xvfb on $DISPLAY ended by itself" >&2
    exit 1
fi
