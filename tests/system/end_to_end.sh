#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib python3-pil gcc pkg-config libsdl2-mixer-dev
#
# One whole game on the real binary, in real time, under Xvfb, played with real pointer events:
# the logo, the title, the selection (pointing at CantClear greys it and sends a ring; clicking it
# starts the mission), the countdown, the field with its HUD and pulses, a walk to the right until a
# pulse catches the player, the fade, the result's lines revealed one a second, a click back to the
# title, and the window's close button: the game must exit with status 0.
#
# The sound goes through SDL's disk audio driver into a file that grows in real time; its size at
# each step marks where that step is in the recording. It must be silent during the logo, playing
# during the title and the mission, fade out when the player is caught, stay silent on the result,
# and play again on the title. The click that chooses the difficulty stops the title with a short
# fade, not a cut, and the mission's music is heard about as loud as the title's.
#
# Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake. With PULSEWAKE_SCREENSHOTS=DIR
# the title, the selection, the mission and the result are also saved there as PNGs; with
# PULSEWAKE_KEEP_SOUND=FILE the recording is kept there.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/e2e.sh
source tests/lib/e2e.sh

BIN=${PULSEWAKE_BIN:-build/pulsewake}
SHOTS=${PULSEWAKE_SCREENSHOTS:-}
E2E_FAILURE_DIR=${PULSEWAKE_BUILD_DIR:-}
[ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"
[ -d data ] || pw_fail "no data/ folder in $(pwd)"
e2e_init
[ -n "$SHOTS" ] && { mkdir -p "$SHOTS" || pw_fail "cannot make $SHOTS"; }

keep() {  # keep NAME: the last screenshot as NAME.png when screenshots are wanted
    [ -n "$SHOTS" ] || return 0
    e2e_save_png "$SHOTS/$1.png"
    e2e_log "saved $SHOTS/$1.png"
}
expect() {  # expect WHAT COUNT OP LIMIT: one pixel count against its limit
    test "$2" "$3" "$4" || pw_fail "$1 ($2 pixels, expected $3 $4)"
}
secs() { awk -v b="$1" -v r="$E2E_BYTES_PER_SECOND" 'BEGIN { printf "%.2f", b / r }'; }
loud() {  # loud WHAT FROM TO: the recording between two marks is clearly not silent
    local level
    level=$(e2e_rms "$2" "$3")
    e2e_log "sound during $1 ($(secs "$2")..$(secs "$3") s): RMS $level"
    [ "$3" -gt $(($2 + E2E_BYTES_PER_SECOND / 2)) ] || pw_fail "less than 0.5 s of sound recorded during $1"
    awk -v l="$level" 'BEGIN { exit !(l > 300) }' || pw_fail "the sound is silent during $1 (RMS $level)"
}
quiet() {  # quiet WHAT FROM TO: nothing above a whisper between two marks
    local level
    level=$(e2e_rms "$2" "$3")
    e2e_log "sound during $1 ($(secs "$2")..$(secs "$3") s): RMS $level"
    awk -v l="$level" 'BEGIN { exit !(l < 5) }' || pw_fail "sound is playing during $1 (RMS $level)"
}

# Where things are on the 640x480 screen.
NAME="0 0 130 30"  # the title's name, top left
HINT="475 465 165 15"  # "Left Click To Start!!" / "Left Click To Title."
label_box() { echo "220 $((96 * $1 + 15)) 200 25"; }  # label i, wide enough for "CantClear"
HUD_PHASE="365 5 270 25"  # "Mission : Infiltration"
TRACK="112 461 500 8"  # the white progress track
CENTRE="280 200 80 80"  # the countdown circle
DIGIT="300 225 40 30"  # the countdown digit
ZONE="0 40 80 400"  # the start zone
FIELD="0 30 640 425"  # the field without the HUD
RES_LABEL="5 45 70 15"  # "Mission" on the result
OUTCOME="100 45 80 15"  # "Failed"
CLEARTIME="100 60 80 15"  # "none"
SCORE="100 115 80 25"  # "none"
RANK="100 155 80 50"  # "F"
TINTED_WHITE='r > 175 and g > 245 and b > 175'  # white under a ring's 70/255 green
TINTED_GREY='abs(r - 123) <= 8 and abs(g - 193) <= 8 and abs(b - 123) <= 8'

is_title() {
    local c
    read -r -a c <<<"$(e2e_count "$NAME" "$E2E_GREEN" "$HINT" "$E2E_GREEN")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 20 ]
}
is_selection() {
    local c i
    read -r -a c <<<"$(e2e_count "$(label_box 0)" "$E2E_WHITE" "$(label_box 1)" "$E2E_WHITE" \
        "$(label_box 2)" "$E2E_WHITE" "$(label_box 3)" "$E2E_WHITE" "$NAME" "$E2E_GREEN")"
    for i in 0 1 2 3; do [ "${c[$i]}" -gt 20 ] || return 1; done
    [ "${c[4]}" -eq 0 ]
}
is_mission() {
    local c
    read -r -a c <<<"$(e2e_count "$HUD_PHASE" "$E2E_GREEN" "$TRACK" "$E2E_WHITE")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 2000 ]
}
is_play() {  # the warning rings of pulses are only there once the countdown is over
    local c
    read -r -a c <<<"$(e2e_count "$HUD_PHASE" "$E2E_GREEN" "$TRACK" "$E2E_WHITE" "$FIELD" "$E2E_RED")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 2000 ] && [ "${c[2]}" -gt 100 ]
}
is_result() {
    local c
    read -r -a c <<<"$(e2e_count "$RES_LABEL" "$E2E_GREEN" "$HUD_PHASE" "$E2E_GREEN" "$TRACK" "$E2E_WHITE")"
    [ "${c[0]}" -gt 20 ] && [ "${c[1]}" -eq 0 ] && [ "${c[2]}" -eq 0 ]
}

# --- Start ---------------------------------------------------------------------------------------
e2e_step "start"
# shellcheck disable=SC2119  # no window manager: the game must run without one
xvfb_start
E2E_AUDIO=$E2E_WORK/out.raw
e2e_start_game . env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_AUDIO" "$(realpath "$BIN")"
e2e_find_window 30
e2e_log "game window $E2E_WINDOW"
# Parked away from where the title's first click will leave it over a label.
e2e_move 600 300

# --- Logo ----------------------------------------------------------------------------------------
e2e_step "logo"
logo_seen=0
logo_mark=0
end=$(($(date +%s) + 20))
while :; do
    mark=$(e2e_audio_mark)
    e2e_shot logo
    is_title && break
    # The logo fades in and out at the centre on black; everything recorded so far is logo time.
    if [ "$(e2e_count "270 190 100 100" "$E2E_LIT")" -gt 300 ]; then
        logo_seen=1
        logo_mark=$mark
    fi
    [ "$(date +%s)" -lt "$end" ] || pw_fail "neither the logo nor the title within 20 s"
    sleep 0.1
done
[ "$logo_seen" = 1 ] || pw_fail "the title came without a logo before it"
e2e_log "logo seen"
[ "$logo_mark" -gt 0 ] && quiet "the logo" 0 "$logo_mark"

# --- Title ---------------------------------------------------------------------------------------
e2e_step "title"
title_mark=$(e2e_audio_mark)
# Let the first ring grow for the picture.
sleep 2
e2e_shot title
is_title || pw_fail "the title did not stay"
read -r -a c <<<"$(e2e_count "0 80 640 1" "$E2E_GRIDLINE" "0 120 640 1" "$E2E_GRIDLINE" \
    "200 230 240 20" "$E2E_WHITE" "330 250 60 60" "$E2E_TINT")"
expect "grid line at y 80" "${c[0]}" -gt 300
expect "grid background between lines at y 120" "${c[1]}" -lt 40
expect "white credit line at the centre" "${c[2]}" -gt 30
expect "the green ring at the centre" "${c[3]}" -gt 100
keep title
title_end=$(e2e_audio_mark)
loud "the title" "$title_mark" "$title_end"

# --- Selection -----------------------------------------------------------------------------------
e2e_step "selection"
e2e_press
e2e_wait_for "the selection (five white labels, no title)" 10 is_selection
e2e_log "selection shows"
[ "$(e2e_count "$FIELD" "$E2E_TINT")" -eq 0 ] || pw_fail "a ring with no label pointed at"
# Point at CantClear: only the top 15 px of a label react.
e2e_move 320 $((96 * 4 + 15 + 5))
ring() { [ "$(e2e_count "280 380 80 60" "$E2E_TINT")" -gt 200 ]; }
e2e_wait_for "a ring from the pointed label" 10 ring
hover_start=$(date +%s.%N)
read -r -a c <<<"$(e2e_count "$(label_box 4)" "$TINTED_WHITE" "$(label_box 4)" "$TINTED_GREY or $E2E_GREY" \
    "$(label_box 3)" "$E2E_WHITE or $TINTED_WHITE")"
expect "white in the pointed label" "${c[0]}" -eq 0
expect "grey in the pointed label" "${c[1]}" -gt 20
expect "Extra, not pointed at, in white" "${c[2]}" -gt 20
e2e_log "the pointed label is grey under its ring"
# For the picture, a bigger ring if it is still there.
cp "$E2E_SHOT" "$E2E_WORK/ring.ppm"
sleep 0.4
e2e_shot select
ring || E2E_SHOT=$E2E_WORK/ring.ppm
keep select
# The ring runs out after 80 passes and no new one comes while the pointer stays: plain grey.
quiet_ring() { [ "$(e2e_count "$FIELD" "$E2E_TINT")" -eq 0 ]; }
e2e_wait_for "the end of the ring" 10 quiet_ring
read -r -a c <<<"$(e2e_count "$(label_box 4)" "$E2E_GREY" "$(label_box 4)" "$E2E_WHITE" \
    "$(label_box 0)" "$E2E_WHITE")"
expect "plain grey in the pointed label" "${c[0]}" -gt 20
expect "white in the pointed label" "${c[1]}" -eq 0
expect "Easy in white" "${c[2]}" -gt 20
e2e_log "ring over after $(awk -v a="$(date +%s.%N)" -v b="$hover_start" 'BEGIN { printf "%.1f", a - b }') s; the label stays grey"

# --- Countdown -----------------------------------------------------------------------------------
e2e_step "countdown"
click_mark=$(e2e_audio_mark)
e2e_press
e2e_wait_for "the mission's HUD" 10 is_mission
mission_mark=$(e2e_audio_mark)
read -r -a c <<<"$(e2e_count "$CENTRE" "$E2E_TINT" "$DIGIT" "$E2E_WHITE" \
    "$(label_box 4)" "$E2E_GREY")"
expect "the green countdown circle at the centre" "${c[0]}" -gt 300
expect "the white countdown digit" "${c[1]}" -gt 15
expect "the selection's grey label still on screen" "${c[2]}" -eq 0
e2e_log "countdown circle and digit"

# --- Play ----------------------------------------------------------------------------------------
e2e_step "play"
e2e_wait_for "pulses on the field after the countdown" 10 is_play
play_mark=$(e2e_audio_mark)
# Standing in the start zone is safe: let a few pulses come for the picture.
sleep 1
e2e_shot mission
is_mission || pw_fail "the player was caught while standing in the start zone"
# Warning rings come and go as the pulses grow past them: the picture's checks take a frame that
# shows some.
e2e_wait_for "red warning rings on the field" 5 is_play
read -r -a c <<<"$(e2e_count "$ZONE" "$E2E_TINT" "5 5 80 25" "$E2E_GREEN" "$FIELD" "$E2E_RED" \
    "$FIELD" "$E2E_TINT")"
expect "the green start zone at the left" "${c[0]}" -gt 20000
expect "the green timer at the top left" "${c[1]}" -gt 20
expect "red warning rings" "${c[2]}" -gt 100
expect "green pulse discs and start zone" "${c[3]}" -gt "${c[0]}"
keep mission

# --- Caught --------------------------------------------------------------------------------------
e2e_step "walk"
walk_mark=$(e2e_audio_mark)
loud "the mission" "$mission_mark" "$walk_mark"
targets=(240 120 360 240)
presses=0
end=$(($(date +%s) + 30))
while :; do
    e2e_shot walk
    shot_ms=$(date +%s%3N)
    is_result && break
    # Only press while the field is plainly in play and the picture is fresh, so no press can reach
    # the result screen: the fade after a capture lasts a second, and it swallows clicks.
    if is_play && [ $(($(date +%s%3N) - shot_ms)) -lt 700 ]; then
        e2e_move 620 "${targets[$((presses % 4))]}"
        e2e_press
        presses=$((presses + 1))
    fi
    [ "$(date +%s)" -lt "$end" ] || pw_fail "no capture and no result within 30 s of walking ($presses clicks)"
    sleep 0.3
done
result_mark=$(e2e_audio_mark)
e2e_log "caught after $presses clicks"

# --- Result --------------------------------------------------------------------------------------
e2e_step "result"
# The labels show from the scene's first pass and the first line from its second, so the picture
# that first showed the labels may not have it yet; the rank comes four seconds later.
outcome_shown() { [ "$(e2e_count "$OUTCOME" "$E2E_WHITE")" -gt 20 ]; }
e2e_wait_for "white \"Failed\" at x 100" 2 outcome_shown
read -r -a c <<<"$(e2e_count "$RANK" "$E2E_WHITE" "$HINT" "$E2E_GREEN")"
expect "the rank already on screen at the start of the reveal" "${c[0]}" -eq 0
expect "the hint already on screen at the start of the reveal" "${c[1]}" -eq 0
# No click here: one that lands just as the reveal ends would take the player back to the title.
all_lines() { [ "$(e2e_count "$RANK" "$E2E_WHITE")" -gt 30 ]; }
e2e_wait_for "the rank, the last line of the reveal" 8 all_lines
read -r -a c <<<"$(e2e_count "$OUTCOME" "$E2E_WHITE" "$CLEARTIME" "$E2E_WHITE" "$SCORE" "$E2E_WHITE" \
    "$HINT" "$E2E_GREEN")"
expect "\"Failed\"" "${c[0]}" -gt 20
expect "the clear time's \"none\"" "${c[1]}" -gt 20
expect "the score's \"none\"" "${c[2]}" -gt 20
expect "the hint back to the title" "${c[3]}" -gt 20
keep result
e2e_log "every line revealed"
leave_mark=$(e2e_audio_mark)
mission_level=$(e2e_rms "$mission_mark" "$walk_mark")
fade=$(e2e_py fade "$E2E_AUDIO" "$mission_mark" "$result_mark" "$mission_level" 2>&1) ||
    pw_fail "when caught: $fade"
e2e_log "fade: $fade"
quiet "the result" "$result_mark" "$leave_mark"
# The click that chose the difficulty stopped the title: compared with the title and the mission's
# track decoded on their own (through SDL_mixer, as the game plays them), the recording follows the
# title to the click and lets it go over a few milliseconds, not within one sample; the mission is
# then heard about as loud as the title was.
probe=$E2E_WORK/probe
gcc -O2 -o "$probe" tools/pulsewake_probe.c $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_mixer) \
    2>"$E2E_WORK/probe.log" || pw_fail "cannot build tools/pulsewake_probe.c: $(head -3 "$E2E_WORK/probe.log")"
for t in title game_cantclear; do
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 \
        "$probe" music "data/bgm/$t.mp3" 1 "$E2E_WORK/$t.raw" 2>>"$E2E_WORK/probe.log" ||
        pw_fail "cannot decode data/bgm/$t.mp3"
done
stopped=$(e2e_py stop "$E2E_AUDIO" "$E2E_WORK/title.raw" "$E2E_WORK/game_cantclear.raw" \
    "$click_mark" "$mission_mark" 2>&1) || pw_fail "when the title stops: $stopped"
e2e_log "title stopped: $stopped"

# --- Back to the title ---------------------------------------------------------------------------
e2e_step "back to the title"
e2e_press
e2e_wait_for "the title after the result" 10 is_title
again_mark=$(e2e_audio_mark)
sleep 1.5
e2e_shot title2
is_title || pw_fail "the title did not stay"
loud "the title after a game" "$again_mark" "$(e2e_audio_mark)"

# --- Close ---------------------------------------------------------------------------------------
e2e_step "close"
e2e_close_window
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || pw_fail "the game exited with status $E2E_STATUS"
e2e_log "closed, exit status 0"
if [ -n "${PULSEWAKE_KEEP_SOUND:-}" ]; then
    cp "$E2E_AUDIO" "$PULSEWAKE_KEEP_SOUND" && e2e_log "recording kept in $PULSEWAKE_KEEP_SOUND"
    echo "$mission_mark $play_mark $walk_mark $result_mark" >"$PULSEWAKE_KEEP_SOUND.marks"
fi
echo "PASS: a whole game, logo to title, with sound, closed cleanly"
