#!/usr/bin/env bash
# needs: wine wine64 unzip xvfb xdotool imagemagick x11-utils python3-xlib python3-pil openbox
#
# The Windows release under Debian's Wine on big screens and from other folders:
#  1. on a 2560x1440 screen with a window manager, Pulsewake.exe opens a 1280x960 window in which
#     every game pixel is a uniform 2x2 block, and closes with status 0;
#  2. started from an empty working folder (a shortcut with no "Start in"), it finds data\ beside
#     the exe: the title shows and no abort box;
#  3. with no data\ anywhere, the abort's reason also reaches the debugger output
#     (OutputDebugStringW, which Wine prints on its "seh" channel as OutputDebugStringA "..."; the
#     C runtime's standard error, which also reaches Wine's, does not count), and the box shows.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/wine.sh
source tests/lib/wine.sh
wine_begin openbox

e2e_step "prefix"
wine_prefix
here="$E2E_WORK/Games"
wine_unpack "$here"
game_dir="$here/Pulsewake"
exe="$game_dir/Pulsewake.exe"

title_at() {  # title_at F: the title's green name at scale F
    [ "$(e2e_count "0 0 $((130 * $1)) $((30 * $1))" "$E2E_GREEN")" -gt 30 ]
}
title_2x() { title_at 2; }
title_1x() { title_at 1; }

# --- 1. 2x on a big screen ----------------------------------------------------------------------
e2e_step "2560x1440"
wine_new_display --wm --screen 2560x1440
e2e_start_game "$game_dir" env SDL_AUDIODRIVER=dummy wine "$exe"
E2E_WINDOW_SIZE=1280x960
e2e_find_window 60
e2e_wait_for "the title at 2x" 60 title_2x
sleep 1
e2e_shot window2x
bad=$("$E2E_PY" tests/lib/blocks.py "$E2E_WORK" "$E2E_SHOT" 2) || pw_fail "cannot read the screenshot"
[ "$bad" = 0 ] || pw_fail "$bad screen pixels differ from the rest of their 2x2 block"
e2e_log "1280x960, every game pixel a uniform 2x2 block"
e2e_close_ends 20

# --- 2. An empty working folder -----------------------------------------------------------------
e2e_step "empty working folder"
wine_new_display --wm
E2E_WINDOW_SIZE=640x480
mkdir -p "$E2E_WORK/empty"
e2e_start_game "$E2E_WORK/empty" env SDL_AUDIODRIVER=dummy wine "$exe"
e2e_find_window 60
e2e_wait_for "the title" 60 title_1x
[ -z "$(xvfb_window_ids 'Process Abort!')" ] || pw_fail "an abort box is showing"
e2e_log "started from an empty folder: the title, no abort box"
e2e_close_ends 20

# --- 3. No data anywhere: the reason in the debugger output -------------------------------------
e2e_step "debugger output"
wine_new_display
bare="$E2E_WORK/bare"
mkdir -p "$bare" && cp "$exe" "$bare/"
e2e_start_game "$E2E_WORK/empty" env SDL_AUDIODRIVER=dummy WINEDEBUG=-all,warn+seh wine "$bare/Pulsewake.exe"
box=$(xvfb_wait_box "Process Abort!" 60) || pw_fail "no \"Process Abort!\" box"
grep -q 'OutputDebugString[AW] "Process Abort!: ' "$E2E_WORK/game.err" ||
    pw_fail "the abort's reason is not in the debugger output (Wine's seh channel)"
e2e_log "debugger output: $(grep -m1 'OutputDebugString' "$E2E_WORK/game.err" | cut -c1-120)"
for ((try = 0; try < 10; try++)); do
    xdotool key --window "$box" Return 2>/dev/null
    xvfb_wait_exit "$E2E_GAME_PID" 2 --keep
    status=$?
    ((status != 124)) && break
done
E2E_GAME_PID=
((status == 1)) || pw_fail "after the box the program ended with status $status, not 1"
echo "PASS: 2x window on 2560x1440, start from an empty folder, the abort's reason in the debugger output"
