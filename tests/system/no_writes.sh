#!/usr/bin/env bash
# needs: strace xvfb xdotool imagemagick x11-utils python3 python3-xlib
#
# The game writes no file: a short game (logo, title, selection, a mission, closing the window)
# under strace, following every thread and child, opens nothing for writing or creating. What the
# libraries under it open for writing is allowed only where listed below, each with its reason;
# anything else fails the test. The game runs with HOME pointing to an empty folder of its own,
# which must still be empty at the end.
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake.
set -u
cd "$(dirname "$0")/../.." || exit 1
source tests/lib/robust.sh

pw_need strace Xvfb xdotool import xwininfo
rb_need_xlib
rb_begin nowrites
mkdir "$work/home"
export RB_SLOW=2  # strace slows every system call down

HOME=$work/home SDL_AUDIODRIVER=dummy strace -f -qq -e trace=open,openat,creat -o "$work/trace" \
    "$BIN" >"$work/out" 2>&1 &
game=$!
echo "$game" >"$work/game.pid"
rb_play_to_mission "$game" 1 "$work/shot.rgb"
played=$RB_PLAYED
kill -0 "$game" 2>/dev/null && rb_close "$RB_WINDOW" && played="$played>closed"
rb_wait_exit "$game" 30
rm -f "$work/game.pid"
echo "road: $played; status $RB_STATUS"
[ "$played" = "started>title>select>mission>plays>closed" ] && [ "$RB_STATUS" = 0 ] ||
    pw_fail "the game did not go the whole way: $(head -c 500 "$work/out")"

# Opens for writing: O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND, or creat().
grep -E 'creat\(|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND' "$work/trace" |
    grep -v ' = -1 ' >"$work/writes"  # failed attempts wrote nothing
# Allowed, with the reason:
#   /dev/null            the C library and D-Bus's launcher point unused descriptors there
#   /dev/dri/*           Mesa probes for a GPU device; there is none, and it is a device anyway
#   /dev/shm/*           SDL and Mesa share pixel buffers with the X server through memory files
#   /dev/snd/*           ALSA opens the sound device itself (only where there is a card)
#   /tmp/dbus-*          D-Bus's launcher, started by SDL when there is no session bus
#   .../.cache/mesa_shader_cache/*  Mesa's OpenGL driver keeps the shaders of SDL's renderer in the
#                        user's cache folder (found from the password database, not HOME); the
#                        game never asks for it, and a machine with a GPU driver does the same
allowed='"/dev/null"|"/dev/dri/|"/dev/shm/|"/dev/snd/|"/tmp/dbus-|/\.cache/mesa_shader_cache/'
grep -vE "$allowed" "$work/writes" >"$work/unexpected"
echo "opens for writing: $(wc -l <"$work/writes"), of which not allowed: $(wc -l <"$work/unexpected")"
sed -E 's/^[0-9]+ +//' "$work/writes" | grep -oE '"[^"]*"' | sort | uniq -c | head -n 20
fails=0
if [ -s "$work/unexpected" ]; then
    echo "FAIL: files opened for writing:"
    head -n 20 "$work/unexpected"
    fails=1
fi
if [ -n "$(ls -A "$work/home")" ]; then
    echo "FAIL: files appeared in HOME: $(cd "$work/home" && find . | head -n 10 | tr '\n' ' ')"
    fails=1
fi
[ "$fails" = 0 ] || exit 1
echo PASS
