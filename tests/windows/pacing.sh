#!/usr/bin/env bash
# needs: wine wine64 unzip mingw-w64 xvfb xdotool imagemagick x11-utils python3-xlib python3-pil
#
# The Windows release under Debian's Wine on Xvfb still runs and paces with its waitable-timer
# sleep, seen from inside the program by the pacing benchmark's Windows shim (bench/
# pace_shim_windows.c, loaded by its launcher; it redirects the program's system imports and records
# every wait on the program's timers and every timeBeginPeriod/timeEndPeriod, SDL's included):
#  1. the game shows its title and answers a click with the selection, and ends with status 0 when
#     its window is closed: the sleep neither hangs nor stops the loop;
#  2. it made its timer asking for high resolution, and every pass that had time left waited on it;
#  3. no spinning: the main thread used almost no CPU while it waited;
#  4. nobody holds the 1-ms system timer outside the sleeps: SDL's own request from its start-up is
#     given back before the first pass sleeps;
#  5. started again with the shim refusing the high-resolution timer, as Windows before 10 1803 does
#     (Wine accepts it), the game falls back to an ordinary timer and holds the 1-ms system timer
#     only while it waits, and 2 and 3 still hold.
# No timing is asserted: how close to its deadline a pass ends is measured by bench/run.sh.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/wine.sh
source tests/lib/wine.sh
wine_begin x86_64-w64-mingw32-gcc:mingw-w64

e2e_step "shim"
x86_64-w64-mingw32-gcc -O2 -shared -o "$E2E_WORK/pace_shim_windows.dll" bench/pace_shim_windows.c -lwinmm ||
    pw_fail "cannot build the shim"
x86_64-w64-mingw32-gcc -O2 -municode -o "$E2E_WORK/pace_launch_windows.exe" bench/pace_launch_windows.c ||
    pw_fail "cannot build the launcher"

e2e_step "prefix"
wine_prefix
wine_unpack "$E2E_WORK/game"
game_dir="$E2E_WORK/game/Pulsewake"

# check_trace TRACE accepted|refused: the waits and the 1-ms timer requests in a session's trace.
check_trace() {
    "$E2E_PY" - "$1" "$2" <<'PY' || pw_fail "see above"
import sys

lines = [l.split() for l in open(sys.argv[1])]
expected = sys.argv[2]
timer = [l for l in lines if l[:3] == ["#", "high-resolution", "waitable"]]
events = [(l[0], int(l[1]), int(l[2]), int(l[3])) for l in lines if l and l[0] in "SWBE"]
fail = []
if not timer:
    print("the program made no waitable timer asking for high resolution")
    sys.exit(1)
refused = timer[0][-1] == "refused"
print(f"high-resolution waitable timer {timer[0][-1]}")
if timer[0][-1] != expected:
    fail.append(f"the high-resolution timer was {timer[0][-1]}, not {expected} as this run arranged")

sleeps = []  # (asked ns, slept ns, main thread's CPU ns while waiting)
depth, depth_at_sleep = 0, []
pending = None
for kind, ns, value, cpu in events:
    if kind == "B":
        depth += 1
    elif kind == "E":
        depth -= 1
    elif kind == "S":
        pending = (ns, value, cpu)
        depth_at_sleep.append(depth)
    elif kind == "W" and pending:
        sleeps.append((pending[1], ns - pending[0], cpu - pending[2]))
        pending = None
print(f"{len(sleeps)} waits on the timer, asked for a median "
      f"{sorted(s[0] for s in sleeps)[len(sleeps) // 2] / 1e6 if sleeps else 0:.1f} ms")
# Several seconds of passes at 30 a second, nearly all with time to sleep: a loop that stopped or
# never waited would show none, or a handful.
if len(sleeps) < 60:
    fail.append(f"only {len(sleeps)} waits on the timer in the whole run")
slept = sum(s[1] for s in sleeps)
cpu = sum(s[2] for s in sleeps)
print(f"main thread's CPU while waiting: {cpu / 1e6:.0f} ms in {slept / 1e6:.0f} ms of waits")
if slept and cpu > 0.1 * slept:
    fail.append("the main thread spins while it waits")
want = 1 if refused else 0
held = sorted(set(depth_at_sleep))
print(f"1-ms timer requests outstanding as a wait began: {held} (the sleep's own: {want})")
if held != [want]:
    fail.append(f"as a wait began, {held} requests for the 1-ms timer were outstanding, not {want}: "
                "SDL's (or an earlier sleep's) request was never given back")
if depth != 0:
    fail.append(f"{depth} requests for the 1-ms timer outstanding at the end")
for f in fail:
    print("FAIL:", f)
sys.exit(1 if fail else 0)
PY
}

# session TRACE REFUSE: the game with the shim, title, a click, the selection, closed.
session() {
    e2e_step "window (high-resolution timer refused: $2)"
    e2e_start_game "$game_dir" env SDL_AUDIODRIVER=dummy PWB_TRACE="Z:${1//\//\\}" PWB_REFUSE_HIGH_RESOLUTION="$2" \
        wine "$E2E_WORK/pace_launch_windows.exe" "$E2E_WORK/pace_shim_windows.dll" Pulsewake.exe
    e2e_find_window 60
    e2e_step "title"
    e2e_wait_for "the title (green name over the grid)" 40 e2e_title_shown
    sleep 3  # some passes of the title, paced
    e2e_step "a click brings the selection"
    e2e_move 600 300
    e2e_press
    e2e_move 20 470
    e2e_wait_for "the five white labels of the selection" 15 e2e_select_shown
    sleep 2
    e2e_step "close"
    e2e_close_ends 30
    [ -s "$1" ] || pw_fail "the shim wrote no trace at the program's end"
}

xvfb_start
session "$E2E_WORK/pace.trace" 0
e2e_step "the waits"
check_trace "$E2E_WORK/pace.trace" accepted

wine_new_display
session "$E2E_WORK/pace-refused.trace" 1
e2e_step "the waits, high-resolution timer refused"
check_trace "$E2E_WORK/pace-refused.trace" refused
echo "PASS: the game under Wine runs, answers a click, sleeps on its waitable timer without spinning, and holds no 1-ms timer outside its sleeps (with the high-resolution timer and with the fallback)"
