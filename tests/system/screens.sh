#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib python3-pil openbox
#
# The real game on the screens players have today, under Xvfb with openbox and real pointer events:
#  1. on a 2560x1440 screen the window opens at 1280x960 and every game pixel is a uniform 2x2
#     block; the title, the selection, a pointed label and the click that starts the mission (its
#     countdown) all answer at 2x positions; closing the window ends the game with status 0;
#  2. full screen at 1920x1080: the picture is 1280x960, centred, black around it, same flow;
#  3. full screen at 1366x768: the picture is 1024x768, centred, black around it, same flow;
#  4. on a 1024x768 screen, started from an empty working folder with the game and its data
#     elsewhere: a 640x480 window with the title, and no abort box.
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake. With PULSEWAKE_SCREENSHOTS=DIR
# the 2x window and the 1366x768 full screen are saved there as PNGs.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/e2e.sh
source tests/lib/e2e.sh

BIN=${PULSEWAKE_BIN:-build/pulsewake}
SHOTS=${PULSEWAKE_SCREENSHOTS:-}
E2E_FAILURE_DIR=${PULSEWAKE_BUILD_DIR:-}
[ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"
BIN=$(realpath "$BIN")
for f in data/smart_font.otf data/img/grid.png; do
    [ -f "$f" ] || pw_skip "$f absent: the title cannot be shown"
done
command -v openbox >/dev/null || pw_skip "openbox is not installed (full screen needs a window manager)"
e2e_init
[ -n "$SHOTS" ] && { mkdir -p "$SHOTS" || pw_fail "cannot make $SHOTS"; }

# Where the picture is in the window, and how many screen pixels a game pixel is wide (a decimal
# for the sharp sizes); set per screen below.
OX=0 OY=0 F=1

# A rectangle of the 640x480 picture ("x y w h") as the screen's pixels under it.
at() {
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v ox="$OX" -v oy="$OY" -v f="$F" \
        'BEGIN { printf "%d %d %d %d", ox + int(x * f), oy + int(y * f), int(w * f), int(h * f) }'
}
# A game pixel's centre on the screen, for the pointer.
point() {
    awk -v x="$1" -v y="$2" -v ox="$OX" -v oy="$OY" -v f="$F" \
        'BEGIN { printf "%d %d", ox + int((x + 0.5) * f), oy + int((y + 0.5) * f) }'
}
move_to() {  # move_to GX GY: the pointer onto a game pixel
    local p
    read -r -a p <<<"$(point "$1" "$2")"
    e2e_move "${p[0]}" "${p[1]}"
}

# The same landmarks as the whole-game test, on the 640x480 picture.
NAME="0 0 130 30"
HINT="475 465 165 15"
label_box() { echo "220 $((96 * $1 + 15)) 200 25"; }
HUD_PHASE="365 5 270 25"
TRACK="112 461 500 8"
CENTRE="280 200 80 80"

is_title() {
    local c
    read -r -a c <<<"$(e2e_count "$(at $NAME)" "$E2E_GREEN" "$(at $HINT)" "$E2E_GREEN")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 20 ]
}
is_selection() {
    local c i
    read -r -a c <<<"$(e2e_count "$(at $(label_box 0))" "$E2E_WHITE" "$(at $(label_box 1))" "$E2E_WHITE" \
        "$(at $(label_box 2))" "$E2E_WHITE" "$(at $(label_box 3))" "$E2E_WHITE" "$(at $NAME)" "$E2E_GREEN")"
    for i in 0 1 2 3; do [ "${c[$i]}" -gt 20 ] || return 1; done
    [ "${c[4]}" -eq 0 ]
}
ring() { [ "$(e2e_count "$(at 280 380 80 60)" "$E2E_TINT")" -gt 200 ]; }
# The mission's HUD: the chosen difficulty's mission has begun. Its first seconds are the countdown
# (the green circle at the centre), which a screenshot on a loaded machine may come too late for.
COUNTDOWN_SEEN=0
is_mission() {
    local c
    read -r -a c <<<"$(e2e_count "$(at $HUD_PHASE)" "$E2E_GREEN" "$(at $TRACK)" "$E2E_WHITE" \
        "$(at $CENTRE)" "$E2E_TINT")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 2000 ] || return 1
    [ "${c[2]}" -gt 300 ] && COUNTDOWN_SEEN=1
    return 0
}

# Nothing but black outside the picture's rectangle (OX, OY, 640F x 480F) of a WxH window.
bars_black() {
    local w=$1 h=$2 pw ph c
    pw=$(awk -v f="$F" 'BEGIN { printf "%d", 640 * f }')
    ph=$(awk -v f="$F" 'BEGIN { printf "%d", 480 * f }')
    read -r -a c <<<"$(e2e_count "0 0 $w $OY" "$E2E_LIT" "0 $((OY + ph)) $w $((h - OY - ph))" "$E2E_LIT" \
        "0 0 $OX $h" "$E2E_LIT" "$((OX + pw)) 0 $((w - OX - pw)) $h" "$E2E_LIT")"
    [ "${c[0]}${c[1]}${c[2]}${c[3]}" = 0000 ] ||
        pw_fail "lit pixels outside the picture (above, below, left, right: ${c[*]})"
}

# press_until WHAT CHECK: a press, held for 0.3 s, until CHECK holds. The game polls the button once
# a pass, and on a machine loaded by other builds a pass can outlast a short press: a press that
# left the screen as it was is made again (at most three in all), and said so.
press_until() {
    local what=$1 check=$2 try end
    for try in 1 2 3; do
        xdotool mousedown 1 || pw_fail "cannot press the button"
        sleep 0.3
        xdotool mouseup 1 || pw_fail "cannot release the button"
        end=$(($(date +%s) + 8))
        while [ "$(date +%s)" -lt "$end" ]; do
            e2e_shot wait
            "$check" && return 0
            sleep 0.15
        done
        e2e_log "no $what after press $try; pressing again"
    done
    pw_fail "$what did not show after three presses"
}

# title -> selection -> a pointed label's ring -> the countdown, at the screen's scale.
click_flow() {
    e2e_step "$1: title"
    e2e_wait_for "the title" 40 is_title
    move_to 600 300
    e2e_step "$1: selection"
    press_until "the selection" is_selection
    move_to 320 $((96 * 4 + 15 + 5))  # CantClear: only a label's top 15 rows react
    e2e_wait_for "a ring from the pointed label" 10 ring
    e2e_step "$1: countdown"
    COUNTDOWN_SEEN=0
    press_until "the mission" is_mission
    if [ "$COUNTDOWN_SEEN" = 1 ]; then
        e2e_log "$1: title, selection, hover and countdown at ${F}x"
    else
        e2e_log "$1: title, selection, hover and the mission at ${F}x (its countdown was over by the first screenshot)"
    fi
}

close_ok() {
    e2e_step "$1: close"
    e2e_close_window
    e2e_wait_exit 15
    [ "$E2E_STATUS" = 0 ] || pw_fail "the game ended with status $E2E_STATUS after the close"
}

# One X server per screen size; the helpers' trap ends it with the script, the next one here.
next_screen() {
    xvfb_cleanup
    XVFB_TMP=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-xvfb.XXXXXX")
    E2E_WORK=$XVFB_TMP
    e2e_write_python
    xvfb_start --wm --screen "$1"
}

BLOCKS=tests/lib/blocks.py

# --- 1. A 2x window on a 2560x1440 screen ---------------------------------------------------------
e2e_step "2560x1440 window"
next_screen 2560x1440
OX=0 OY=0 F=2
e2e_start_game . env SDL_AUDIODRIVER=dummy "$BIN"
E2E_WINDOW_SIZE=1280x960 e2e_find_window 30
E2E_WINDOW_SIZE=1280x960
e2e_wait_for "the title" 40 is_title
sleep 1
e2e_shot window2x
is_title || pw_fail "the title did not stay"
bad=$("$E2E_PY" "$BLOCKS" "$E2E_WORK" "$E2E_SHOT" 2) || pw_fail "cannot read the screenshot"
[ "$bad" = 0 ] || pw_fail "$bad screen pixels differ from the rest of their 2x2 block"
e2e_log "every game pixel is a uniform 2x2 block"
[ -n "$SHOTS" ] && e2e_save_png "$SHOTS/window-2x-2560x1440.png"
click_flow "2x window"
close_ok "2x window"

# --- 2. and 3. Full screen ------------------------------------------------------------------------
for screen in "1920x1080 320 60 2" "1366x768 171 0 1.6"; do
    read -r size OX OY F <<<"$screen"
    e2e_step "full screen at $size"
    next_screen "$size"
    E2E_WINDOW_SIZE=$size
    e2e_start_game . env SDL_AUDIODRIVER=dummy "$BIN" full
    e2e_find_window 30
    e2e_wait_for "the title" 40 is_title
    bars_black "${size%x*}" "${size#*x}"
    e2e_log "full screen $size: the picture at $OX,$OY, ${F}x, black around it"
    if [ -n "$SHOTS" ] && [ "$size" = 1366x768 ]; then
        sleep 1
        e2e_shot full
        e2e_save_png "$SHOTS/fullscreen-1366x768.png"
    fi
    click_flow "full screen $size"
    close_ok "full screen $size"
done

# --- 4. An empty working folder, the game elsewhere, a 1024x768 screen ---------------------------
e2e_step "empty working folder"
next_screen 1024x768
OX=0 OY=0 F=1
E2E_WINDOW_SIZE=640x480
app=$E2E_WORK/app
mkdir -p "$app" "$E2E_WORK/empty"
# A copy, not a link: the game finds its folder from the executable's real path.
cp "$BIN" "$app/pulsewake"
ln -s "$(pwd)/data" "$app/data"
e2e_start_game "$E2E_WORK/empty" env SDL_AUDIODRIVER=dummy "$app/pulsewake"
e2e_find_window 30
e2e_wait_for "the title" 40 is_title
[ -z "$(xvfb_window_ids 'Process Abort!')" ] || pw_fail "an abort box is showing"
e2e_log "started from an empty folder: a 640x480 window with the title, no abort box"
close_ok "empty working folder"

echo "PASS: 2x window, full screen at 1920x1080 and 1366x768, start from an empty folder"
