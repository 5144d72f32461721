#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib python3-pil
#
# The front end of the real game under Xvfb with real pointer events: after the logo the title
# shows its name, hint, a white credit line and the ring over the grid; a click brings the five
# labels; pointing at one sends a ring and, once the ring has run out, leaves the label grey and
# quiet; clicking it starts the mission. Screenshots: /tmp/front_title.png, /tmp/front_select.png.
#
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake.
set -u
# shellcheck source=tests/lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

for f in data/img/grid.png data/bgm/title.mp3 data/smart_font.otf; do
    [ -f "$f" ] || pw_skip "data file $f is missing (run from the repository root)"
done
LIB=tests/lib/e2e.sh
[ -f "$LIB" ] || pw_skip "$LIB is missing"
# shellcheck source=tests/lib/e2e.sh
. "$LIB"

BIN=${PULSEWAKE_BIN:-build-front/pulsewake}
case $BIN in /*) ;; *) BIN=$PWD/$BIN ;; esac

e2e_init
[ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"
xvfb_start
e2e_start_game "$PWD" env SDL_AUDIODRIVER=dummy "$BIN"
e2e_find_window

# Screen areas as "x y w h".
NAME="0 0 130 30"
HINT="475 465 165 15"
CREDIT="200 230 240 20"       # credit line 0, centred on the screen for the first 16 s
CENTRE="330 250 60 60"        # inside the slow ring's disc after a second
SCREEN="0 0 640 480"
RING_AREA="200 20 240 200"    # around the second label's ring centre (320, 119)
label() { echo "220 $((96 * $1 + 15)) 200 25"; }  # wide enough for "CantClear"
label_point_y() { echo $((96 * $1 + 20)); }        # inside the upper 15 px that react
all_labels_white() {
    local i n
    for i in 0 1 2 3 4; do
        n=$(e2e_count "$(label "$i")" "$E2E_WHITE") && [ "$n" -gt 20 ] || return 1
    done
}

# --- Title --------------------------------------------------------------------------------------
e2e_step "title after the logo"
e2e_move 600 300
title_shown() { [ "$(e2e_count "$NAME" "$E2E_GREEN")" -gt 30 ]; }
e2e_wait_for "the green name of the title" 20 title_shown
sleep 1
e2e_shot title
e2e_save_png /tmp/front_title.png
read -r lit name hint credit ring <<<"$(e2e_count "$SCREEN" "$E2E_LIT" "$NAME" "$E2E_GREEN" \
    "$HINT" "$E2E_GREEN" "$CREDIT" "$E2E_WHITE" "$CENTRE" "$E2E_TINT")"
e2e_log "lit $lit, name $name, hint $hint, credit $credit, ring $ring"
[ "$lit" -gt 10000 ] || pw_fail "the title is (nearly) black"
[ "$name" -gt 30 ] || pw_fail "no green name"
[ "$hint" -gt 20 ] || pw_fail "no green start hint"
[ "$credit" -gt 30 ] || pw_fail "no white credit line at the centre"
[ "$ring" -gt 100 ] || pw_fail "no ring at the centre"

# --- Selection ----------------------------------------------------------------------------------
e2e_step "a click on the title shows the labels"
e2e_press
e2e_move 20 470
select_shown() {
    all_labels_white && [ "$(e2e_count "$NAME" "$E2E_GREEN")" -eq 0 ]
}
e2e_wait_for "the five white labels" 10 select_shown
[ "$(e2e_count "$SCREEN" "$E2E_TINT")" -eq 0 ] || pw_fail "a ring with no label pointed at"

e2e_step "pointing at Normal sends a ring"
e2e_move 320 "$(label_point_y 1)"
# The ring lives 80 passes (2.7 s) from the first pass on the label.
ring_shown() { [ "$(e2e_count "$RING_AREA" "$E2E_TINT")" -gt 30 ]; }
e2e_wait_for "a ring from Normal" 3 ring_shown
e2e_save_png /tmp/front_select.png
[ "$(e2e_count "$(label 4)" "$E2E_WHITE")" -gt 20 ] || pw_fail "CantClear is not white"

e2e_step "the ring runs out and the pointed label stays grey and quiet"
ring_gone() { [ "$(e2e_count "$SCREEN" "$E2E_TINT")" -eq 0 ]; }
e2e_wait_for "the end of the ring" 10 ring_gone
sleep 1
e2e_shot quiet
read -r tint grey white hard <<<"$(e2e_count "$SCREEN" "$E2E_TINT" "$(label 1)" "$E2E_GREY" \
    "$(label 1)" "$E2E_WHITE" "$(label 2)" "$E2E_WHITE")"
e2e_log "tint $tint, Normal grey $grey white $white, Hard white $hard"
[ "$tint" -eq 0 ] || pw_fail "a new ring while the cursor stayed on the label"
[ "$grey" -gt 20 ] || pw_fail "the pointed label is not grey"
[ "$white" -eq 0 ] || pw_fail "white in the pointed label"
[ "$hard" -gt 20 ] || pw_fail "Hard is not white"

# --- Mission ------------------------------------------------------------------------------------
e2e_step "clicking Normal starts the mission"
e2e_press
mission_shown() {
    local i
    for i in 0 2 3 4; do
        [ "$(e2e_count "$(label $i)" "$E2E_WHITE")" -eq 0 ] || return 1
    done
    [ "$(e2e_count "$SCREEN" "$E2E_LIT")" -gt 10000 ]
}
e2e_wait_for "a lit screen without the labels" 10 mission_shown
e2e_game_alive || pw_fail "the game ended"
e2e_log "ok: title, selection, hover ring and grey label, mission"
