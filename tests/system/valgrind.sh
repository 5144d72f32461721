#!/usr/bin/env bash
# needs: valgrind xvfb xdotool imagemagick x11-utils python3 python3-xlib
#
# The real game under valgrind's memcheck for a short game: logo (skipped), title, selection, a
# mission, closing the window. Any error memcheck reports fails the test (status 99 from valgrind);
# valgrind.supp beside this script holds the known noise of the X, font and sound libraries only.
# SDL is told to use its software renderer: Mesa's llvmpipe compiles shaders to machine code at
# run time, which memcheck cannot follow, and it is not the game's code either way.
#
# Slow (a minute or more): it runs only with PULSEWAKE_SLOW_TESTS=1, and says SKIP otherwise.
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake. The full log stays in
# ${PULSEWAKE_VALGRIND_LOG:-/tmp/pulsewake-valgrind.log}, with a suppression entry for each error.
set -u
cd "$(dirname "$0")/../.." || exit 1
source tests/lib/robust.sh

# CI runs every test, slow ones included.
[ "${PULSEWAKE_SLOW_TESTS:-0}" = 1 ] || [ "${CI:-}" = true ] || pw_skip "slow test: set PULSEWAKE_SLOW_TESTS=1 to run it"
pw_need valgrind Xvfb xdotool import xwininfo
rb_need_xlib
rb_begin valgrind
LOG=${PULSEWAKE_VALGRIND_LOG:-/tmp/pulsewake-valgrind.log}
export RB_SLOW=8  # a pass takes several times as long under memcheck

SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    valgrind --tool=memcheck --error-exitcode=99 --log-file="$LOG" \
    --suppressions=tests/system/valgrind.supp --gen-suppressions=all \
    --num-callers=30 "$BIN" >"$work/out" 2>&1 &
game=$!
echo "$game" >"$work/game.pid"
rb_play_to_mission "$game" 0 "$work/shot.rgb"
played=$RB_PLAYED
kill -0 "$game" 2>/dev/null && rb_close "$RB_WINDOW" && played="$played>closed"
rb_wait_exit "$game" 120
rm -f "$work/game.pid"

errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$LOG" | tail -n1)
echo "road: $played; status $RB_STATUS; memcheck errors: ${errors:-none reported}"
[ "$played" = "started>title>select>mission>plays>closed" ] || pw_fail "the game did not go the whole way (log: $LOG)"
if [ "$RB_STATUS" != 0 ] || [ "${errors:-x}" != 0 ]; then
    grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|.*definitely lost)' "$LOG" | sort | uniq -c | head -n 20
    pw_fail "memcheck reported errors or the game did not end with status 0 (log: $LOG)"
fi
echo PASS
