#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib python3-pil gcc libsdl2-mixer-dev (wine for windows)
#
# A looped track's seam as a player hears it. The real game, a mission on Easy with the
# character left in the safe start zone until its music loops, its sound recorded by SDL's
# disk audio driver (44.1 kHz, at the pace a sound card takes it):
#   native    the Linux binary (PULSEWAKE_BIN, default build/pulsewake)
#   windows   Pulsewake.exe from the zip (tools/build-windows.sh), under Wine
# The Easy track, as Linux's SDL_mixer decodes it (tools/pulsewake_probe.c), is found in the
# recording twice; the second play must start within 1 ms of where the first ended.
#
#   bash tests/deps/loop_seam.sh native|windows
# Exit 0 pass, 1 fail, 77 skipped (a tool or the build is missing; a failure under CI=true).
set -u
cd "$(dirname "$0")/../.." || exit 1
target=${1:-}
case "$target" in native|windows) ;; *) echo "usage: $0 native|windows" >&2; exit 2 ;; esac
source tests/lib/check.sh
source tests/lib/e2e.sh
[ "$target" = windows ] && source tests/lib/wine.sh

track=game_easy
max_seam_frames=44   # 1 ms at 44.1 kHz

command -v gcc >/dev/null || pw_skip "gcc is not installed"
pkg-config --exists SDL2_mixer SDL2_image sdl2 2>/dev/null || pw_skip "Debian's SDL2 development packages are not installed"
if [ "$target" = native ]; then
    BIN=${PULSEWAKE_BIN:-build/pulsewake}
    [ -x "$BIN" ] || pw_skip "no game binary at $BIN (set PULSEWAKE_BIN)"
else
    wine_need_zip
fi
e2e_init

# The reference: the track played twice through Debian's SDL_mixer (its length is where the
# second play starts).
gcc -O2 -o "$E2E_WORK/probe" tools/pulsewake_probe.c $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_mixer) \
    2>"$E2E_WORK/probe.log" || pw_fail "cannot build tools/pulsewake_probe.c"
gcc -O2 -o "$E2E_WORK/pcm_compare" tests/deps/pcm_compare.c -lm 2>>"$E2E_WORK/probe.log" ||
    pw_fail "cannot build tests/deps/pcm_compare.c"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 \
    "$E2E_WORK/probe" music "data/bgm/$track.mp3" 2 "$E2E_WORK/ref.raw" 2>>"$E2E_WORK/probe.log" ||
    pw_fail "cannot decode data/bgm/$track.mp3"
length=$("$E2E_WORK/pcm_compare" "$E2E_WORK/ref.raw" "$E2E_WORK/ref.raw" | sed -n 's/^ref_frames=\([0-9]*\) .*/\1/p')
[ -n "$length" ] || pw_fail "no loop length in the reference decode"
e2e_log "$track: $length frames ($(awk -v n="$length" 'BEGIN { printf "%.2f", n / 44100 }') s) as Linux decodes it"

NAME="0 0 130 30"
HINT="475 465 165 15"
HUD_PHASE="365 5 270 25"
label_box() { echo "220 $((96 * $1 + 15)) 200 25"; }
is_title() {
    local c
    read -r -a c <<<"$(e2e_count "$NAME" "$E2E_GREEN" "$HINT" "$E2E_GREEN")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 20 ]
}
is_selection() { [ "$(e2e_count "$(label_box 0)" "$E2E_WHITE")" -gt 20 ] && ! is_title; }
is_mission() { [ "$(e2e_count "$HUD_PHASE" "$E2E_GREEN")" -gt 30 ]; }

e2e_step "start"
xvfb_start
E2E_AUDIO=$E2E_WORK/out.raw
if [ "$target" = native ]; then
    e2e_start_game . env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_AUDIO" "$(realpath "$BIN")"
    limit=20
else
    wine_prefix
    wine_unpack "$E2E_WORK/zip"
    # Z: is Wine's drive for the Unix root.
    e2e_start_game "$E2E_WORK/zip/Pulsewake" env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:$E2E_AUDIO" \
        wine "$E2E_WORK/zip/Pulsewake/Pulsewake.exe"
    limit=60
fi
e2e_find_window "$limit"
e2e_move 600 300
e2e_wait_for "the title" "$limit" is_title
e2e_step "selection"
e2e_press
e2e_wait_for "the selection" 10 is_selection
e2e_move 320 $((96 * 0 + 15 + 5))
sleep 0.5
e2e_step "mission on Easy"
e2e_press
e2e_wait_for "the mission's HUD" 10 is_mission
mission_mark=$(e2e_audio_mark)
# Standing still in the start zone: wait until the track has played once and a few seconds more.
want=$((mission_mark + (length + 5 * 44100) * 4))
end=$(($(date +%s) + length / 44100 + 60))
while [ "$(e2e_audio_mark)" -lt "$want" ]; do
    [ "$(date +%s)" -lt "$end" ] || pw_fail "the recording did not grow to $want bytes"
    e2e_game_alive || pw_fail "the game ended during the mission"
    sleep 1
done
e2e_shot still
is_mission || pw_fail "the mission did not last until the music looped"
e2e_close_window
e2e_wait_exit 30

e2e_step "seam"
result=$("$E2E_WORK/pcm_compare" seam "$E2E_WORK/ref.raw" "$E2E_AUDIO") || pw_fail "the track's two plays were not found in the recording: $result"
e2e_log "$result"
seam=$(sed -n 's/.* seam_frames=\(-\?[0-9]*\) .*/\1/p' <<<"$result")
[ -n "$seam" ] || pw_fail "no seam measured: $result"
[ "${seam#-}" -le "$max_seam_frames" ] ||
    pw_fail "the second play starts $seam frames from where the first ended (allowed: $max_seam_frames)"
echo "PASS: on $target the second play of $track starts $seam frames ($(sed -n 's/.* seam_ms=\([^ ]*\) .*/\1/p' <<<"$result") ms) from where the first ended"
