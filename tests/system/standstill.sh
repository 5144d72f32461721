#!/usr/bin/env bash
# needs: xvfb openbox xdotool imagemagick x11-utils python3 python3-xlib
#
# The standstill on the real game. The title's centre ring grows by one pixel a pass, so its radius
# in a screenshot counts the title's passes exactly; the music goes through SDL's disk driver into a
# file, at the speed a sound card would take it.
#   1. Under a window manager (openbox), minimising the window for five seconds stops the passes
#      and the music: on restoring, the ring stands within a few passes of where it was, not 150
#      further on, and the music has a gap of silence as long as the minimise; then both go on.
#   2. Leaving the window for another one for four seconds does the same.
#   3. With no window manager the window never has the focus, and the game keeps running (a
#      minimise request, which nobody is there to carry out, changes nothing).
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake.
set -u
cd "$(dirname "$0")/../.." || exit 1
source tests/lib/robust.sh

pw_need Xvfb openbox xdotool import xwininfo xprop
rb_need_xlib
[ -f data/smart_font.otf ] || pw_skip "no data/ (run from the repository root)"
BIN=${PULSEWAKE_BIN:-build-robust/pulsewake}
[ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"

work=$(mktemp -d /tmp/pulsewake-standstill.XXXXXX)
cleanup() {
    [ -s "$work/game.pid" ] && kill -9 "$(cat "$work/game.pid")" 2>/dev/null
    rb_stop_pid "$work/helper.pid"
    pw_display_stop "$work"
    rm -rf "$work"
}
trap cleanup EXIT

fails=0
check() {  # check CONDITION-RESULT TEXT
    if [ "$1" = 0 ]; then echo "ok   $2"; else echo "FAIL $2"; fails=$((fails + 1)); fi
}

ring() {  # the title ring's radius now, or -1; a window just mapped again may not be drawn yet
    local r=-1
    for _ in $(seq 10); do
        rb_shot "$win" "$work/shot.rgb" && r=$(rb_look "$work/shot.rgb" ring)
        [ "$r" -ge 0 ] 2>/dev/null && break
        r=-1
        sleep 0.1
    done
    echo "$r"
}

# start_game AUDIOFILE: the game with its sound in AUDIOFILE; skips the logo, waits for the title.
start_game() {
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1" "$BIN" >"$work/game.out" 2>&1 &
    game=$!
    echo "$game" >"$work/game.pid"
    win=$(rb_game_window "$game" 150) || pw_fail "no game window: $(cat "$work/game.out")"
    rb_point "$win" 600 300
    rb_press 0.4
    for _ in $(seq 50); do
        rb_shot "$win" "$work/shot.rgb" && [ "$(rb_look "$work/shot.rgb" scene)" = title ] && return
        sleep 0.1
    done
    pw_fail "the title did not come"
}

stop_game() {
    rb_close "$win"
    rb_wait_exit "$game" 15
    rm -f "$work/game.pid"
    check "$([ "$RB_STATUS" = 0 ] && echo 0 || echo 1)" "closing the window ends the game with status 0 (got $RB_STATUS)"
}

# silences FILE: the runs of digital silence of at least 0.5 s in the 16-bit stereo 44.1 kHz
# stream, as "start length" in seconds, one a line.
silences() {
    "$RB_PY" - "$1" <<'EOF'
import sys, array
raw = open(sys.argv[1], 'rb').read()
a = array.array('h', raw[:len(raw) - len(raw) % 4])
rate = 44100 * 2
run_start = None
for i in range(0, len(a) - len(a) % 2, 2):
    quiet = a[i] == 0 and a[i + 1] == 0
    if quiet and run_start is None:
        run_start = i
    elif not quiet and run_start is not None:
        if i - run_start >= rate // 2:
            print('%.2f %.2f' % (run_start / rate, (i - run_start) / rate))
        run_start = None
if run_start is not None and len(a) - run_start >= rate // 2:
    print('%.2f %.2f end' % (run_start / rate, (len(a) - run_start) / rate))
EOF
}

# ---------------------------------------------------------------- 1 and 2: with a window manager
pw_display_start "$work" --wm || pw_fail "$PW_DISPLAY_ERROR"

start_game "$work/music.raw"
r0=$(ring)
sleep 1
r1=$(ring)
check "$([ "$r0" -ge 0 ] && [ "$r1" -gt "$r0" ] && echo 0 || echo 1)" "the title's ring grows while the window is shown ($r0 -> $r1)"

before=$(ring)
xdotool windowminimize "$win"
sleep 5
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap "$win"
after=$(ring)
# From the screenshot before to the one after: the passes between the screenshot and the minimise
# taking hold, the catch-up of the pacing window under way (at most 29 passes run without a
# sleep), and the time to take the screenshot. Five seconds of running would be 150 passes.
check "$([ "$before" -ge 0 ] && [ "$after" -ge "$before" ] && [ $((after - before)) -le 60 ] && echo 0 || echo 1)" \
    "minimised for 5 s: the ring stood still and continues from there ($before -> $after)"
sleep 1
later=$(ring)
check "$([ "$later" -gt "$after" ] && echo 0 || echo 1)" "after restoring the ring grows again ($after -> $later)"

# Another window takes the focus for a while, then goes; the game's window is activated again.
timeout 30 "$RB_PY" - <<'EOF' &
import time
from Xlib import X, display
d = display.Display()
s = d.screen()
w = s.root.create_window(0, 0, 120, 60, 0, s.root_depth, background_pixel=s.white_pixel)
w.set_wm_name('other')
w.map()
d.sync()
time.sleep(6)
w.destroy()
d.sync()
EOF
echo $! >"$work/helper.pid"
for _ in $(seq 50); do
    active=$(xdotool getactivewindow 2>/dev/null)
    [ -n "$active" ] && [ "$active" != "$win" ] && break
    sleep 0.1
done
sleep 0.3
before=$(ring)
wait "$(cat "$work/helper.pid")"
rm -f "$work/helper.pid"
xdotool windowactivate --sync "$win" 2>/dev/null
after=$(ring)
check "$([ "$before" -ge 0 ] && [ "$after" -ge "$before" ] && [ $((after - before)) -le 60 ] && echo 0 || echo 1)" \
    "another window active for about 5 s: the ring stood still ($before -> $after)"
sleep 1
later=$(ring)
check "$([ "$later" -gt "$after" ] && echo 0 || echo 1)" "back in the game the ring grows again ($after -> $later)"
stop_game

# The music: silent exactly while the game stood, sounding before and after.
silences "$work/music.raw" >"$work/silences"
echo "     silences in the music (start s, length s): $(tr '\n' ';' <"$work/silences")"
# The run at 0 is the time before the title's music began.
long=$(awk '$1 > 0 && $2 >= 4.0 && $3 != "end"' "$work/silences" | wc -l)
check "$([ "$long" -ge 2 ] && echo 0 || echo 1)" "the music paused through both standstills and played on after each"
pw_display_stop "$work"

# ---------------------------------------------------------------- 3: no window manager
pw_display_start "$work" || pw_fail "$PW_DISPLAY_ERROR"
start_game "$work/music2.raw"
r0=$(ring)
xdotool windowminimize "$win" 2>/dev/null
sleep 3
r1=$(ring)
check "$([ "$r0" -ge 0 ] && [ $((r1 - r0)) -ge 60 ] && echo 0 || echo 1)" \
    "no window manager: the window never had the focus and the game runs on ($r0 -> $r1 in 3 s)"
stop_game
silences "$work/music2.raw" >"$work/silences2"
long=$(awk '$1 > 0 && $2 >= 1.0 && $3 != "end"' "$work/silences2" | wc -l)
check "$([ "$long" = 0 ] && echo 0 || echo 1)" "no window manager: the music never paused"

[ "$fails" = 0 ] || { echo "$fails checks failed"; exit 1; }
echo PASS
