#!/usr/bin/env bash
# needs: xvfb x11-utils openbox
#
# The helpers every script-driven test stands on (tests/lib/display.sh, tests/lib/check.sh):
#  1. a display has the asked screen size and no window manager unless asked; two at once get
#     different numbers;
#  2. with --wm a window manager runs, and stopping the display ends both processes, also when it
#     was started in a subshell that has ended since;
#  3. without Xvfb the start says why and leaves nothing running;
#  4. as a command it prints the display, which answers, and ends it all on SIGTERM;
#  5. a skip exits 77 with its reason (1 under CI=true), a failure 1 (after the script's own
#     PW_ON_FAIL, once), a missing tool names its package.
# shellcheck disable=SC2016,SC2034,SC2086  # the checks are eval'd as written; the ids are one word each
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
# shellcheck source=tests/lib/display.sh
source tests/lib/display.sh
pw_need Xvfb:xvfb xdpyinfo:x11-utils xprop:x11-utils openbox:openbox

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-helpers.XXXXXX")
cleanup() {
    local d
    for d in "$work"/*/; do pw_display_stop "$d"; done
    [ -n "${cmd:-}" ] && kill "$cmd" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fails=0
check() {  # check TEXT COMMAND...: runs COMMAND, reports TEXT as ok or FAIL
    local text=$1
    shift
    if "$@"; then echo "ok   $text"; else echo "FAIL $text"; fails=$((fails + 1)); fi
}
size_of() { DISPLAY=$1 xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2 }'; }
has_wm() { DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
answers() { DISPLAY=$1 xdpyinfo >/dev/null 2>&1; }
none_alive() {  # none_alive PID...: within 3 s (an orphan is reaped by init, a moment later)
    local pid n
    for pid in "$@"; do
        for ((n = 0; n < 30; n++)); do
            kill -0 "$pid" 2>/dev/null || continue 2
            sleep 0.1
        done
        return 1
    done
}

# --- 1. Size, no window manager, two at once ------------------------------------------------------
pw_display_start "$work/a" --screen 800x600 || pw_fail "$PW_DISPLAY_ERROR"
a=$DISPLAY
check "the screen is the size asked ($(size_of "$a"))" [ "$(size_of "$a")" = 800x600 ]
check "no window manager unless asked" eval '! has_wm "$a"'
pw_display_start "$work/b" || pw_fail "$PW_DISPLAY_ERROR"
b=$DISPLAY
check "a second display beside the first has its own number ($a, $b) and is 1024x768" \
    eval '[ "$a" != "$b" ] && [ "$(size_of "$b")" = 1024x768 ] && answers "$a"'
pids=$(cat "$work/a/display.pids")
pw_display_stop "$work/a"
check "stopped, its server is gone and the other still answers" \
    eval 'none_alive $pids && ! answers "$a" && answers "$b"'
pw_display_stop "$work/b"

# --- 2. A window manager, started in a subshell that has ended ------------------------------------
(pw_display_start "$work/c" --wm && echo "$DISPLAY" >"$work/c.display") || pw_fail "$PW_DISPLAY_ERROR"
c=$(cat "$work/c.display")
pids=$(cat "$work/c/display.pids")
check "with --wm a window manager runs" has_wm "$c"
check "two processes recorded, both running" eval '[ $(echo $pids | wc -w) = 2 ] && kill -0 $pids'
pw_display_stop "$work/c"
check "stopped from outside the subshell: server and window manager are gone" eval 'none_alive $pids && ! answers "$c"'

# --- 3. No Xvfb ----------------------------------------------------------------------------------
mkdir "$work/bin"
for t in bash head tr mkdir cat tac sleep kill; do ln -s "$(command -v "$t")" "$work/bin/$t"; done
out=$(PATH=$work/bin bash -c 'source tests/lib/display.sh
    pw_display_start "$1/d" && exit 0
    echo "$PW_DISPLAY_ERROR"; cat "$1/d/display.pids"; exit 1' _ "$work" 2>&1)
status=$?
check "without Xvfb the start fails (status $status) saying why: $(head -n 1 <<<"$out")" \
    eval '[ $status = 1 ] && grep -q "Xvfb did not start" <<<"$out"'
check "and leaves no process recorded" eval '[ "$(wc -l <<<"$out")" = 1 ]'

# --- 4. As a command -----------------------------------------------------------------------------
bash tests/lib/display.sh "$work/e" --wm >"$work/e.out" 2>"$work/e.err" &
cmd=$!
for _ in $(seq 100); do
    [ -s "$work/e.out" ] && break
    sleep 0.1
done
e=$(sed -n 's/^DISPLAY=//p' "$work/e.out")
pids=$(cat "$work/e/display.pids" 2>/dev/null)
check "the command prints a display that answers, with a window manager ($e)" \
    eval '[ -n "$e" ] && answers "$e" && has_wm "$e"'
kill -TERM "$cmd"
wait "$cmd"
status=$?
cmd=
check "SIGTERM ends it with status 0 ($status) and everything it started" \
    eval '[ $status = 0 ] && [ -n "$pids" ] && none_alive $pids && ! answers "$e"'

# --- 5. Skip, fail, need ---------------------------------------------------------------------------
ends() {  # ends CI-VALUE CODE...: the status and output of CODE with check.sh, CI set or not
    local ci=$1
    shift
    if [ -n "$ci" ]; then
        out=$(env CI="$ci" bash -c "source tests/lib/check.sh; $*; echo went on" 2>&1)
    else
        out=$(env -u CI bash -c "source tests/lib/check.sh; $*; echo went on" 2>&1)
    fi
    status=$?
}
ends "" 'pw_skip "no widget"'
check "a skip exits 77 with its reason ($status: $out)" eval '[ $status = 77 ] && [ "$out" = "SKIP: no widget" ]'
ends true 'pw_skip "no widget"'
check "under CI=true a skip fails with its reason ($status: $out)" \
    eval '[ $status = 1 ] && [ "$out" = "FAIL: skipped under CI=true, where every test must run: no widget" ]'
ends "" 'pw_fail "broken"'
check "a failure exits 1 with its reason ($status: $out)" eval '[ $status = 1 ] && [ "$out" = "FAIL: broken" ]'
ends "" 'said() { echo "the game said: bye"; pw_fail "again"; }; PW_ON_FAIL=said; pw_fail "broken"'
check "a failure runs the script's PW_ON_FAIL once, after its reason ($status: $out)" \
    eval '[ $status = 1 ] && [ "$out" = "$(printf "FAIL: broken\nthe game said: bye\nFAIL: again")" ]'
ends "" 'pw_need bash no-such-tool-here:some-package'
check "a missing tool is a skip naming its package ($status: $out)" \
    eval '[ $status = 77 ] && [ "$out" = "SKIP: no-such-tool-here is not installed (Debian package some-package)" ]'
ends "" 'pw_need bash sh'
check "tools that are there let the script go on ($status: $out)" eval '[ $status = 0 ] && [ "$out" = "went on" ]'

[ "$fails" = 0 ] || pw_fail "$fails checks failed"
echo PASS
