#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib
#
# The real game on a machine whose sound cannot open: SDL's default choice (no sound card here),
# the ALSA driver asked for by name with no card behind it, and a driver name SDL does not know.
# In each the game must start its title music all the same (silently), so it never ends with the
# title's "cannot play" message, and play on through the title and the selection into a mission;
# closing the window then ends it with status 0.
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake.
set -u
cd "$(dirname "$0")/../.." || exit 1
source tests/lib/robust.sh

pw_need Xvfb xdotool import xwininfo
rb_need_xlib
rb_begin nosound

if [ -e /dev/snd ] && [ -z "${PULSEWAKE_FORCE_NO_SOUND:-}" ]; then
    # With a card the default and ALSA cases would open it; only the unknown name is still a test.
    drivers="nosuchdriver"
else
    drivers="(default) alsa nosuchdriver"
fi

fails=0
for driver in $drivers; do
    if [ "$driver" = "(default)" ]; then
        env -u SDL_AUDIODRIVER "$BIN" >"$work/out" 2>"$work/err" &
    else
        SDL_AUDIODRIVER=$driver "$BIN" >"$work/out" 2>"$work/err" &
    fi
    game=$!
    echo "$game" >"$work/game.pid"
    rb_play_to_mission "$game" 2 "$work/shot.rgb"
    played=$RB_PLAYED
    kill -0 "$game" 2>/dev/null && rb_close "$RB_WINDOW" && played="$played>closed"
    rb_wait_exit "$game" 15
    rm -f "$work/game.pid"
    result="$played, status $RB_STATUS"
    if [ "$result" = "started>title>select>mission>plays>closed, status 0" ] &&
        ! grep -q 'Process Abort!' "$work/err" && ! rb_sanitizer_report "$work/err"; then
        echo "ok   SDL_AUDIODRIVER=$driver: $result"
    else
        echo "FAIL SDL_AUDIODRIVER=$driver: $result"
        grep -v '^ALSA lib' "$work/err" | head -n 5
        fails=$((fails + 1))
    fi
done
[ "$fails" = 0 ] || exit 1
echo PASS
