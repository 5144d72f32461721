#!/usr/bin/env bash
# The replay program proves a shared run: a mission's link, printed beside its result when a
# recording is replayed, gives the same difficulty, moves, seconds, score and rank as the recording
# did, whether given whole or as its fragment (exit 0); a damaged, cut or forged link exits 2 with
# the reason and prints no figures. A mission whose link would be refused is printed as too long to
# share, never with that link.
# needs: (nothing beyond the build)
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
replay="${PULSEWAKE_BUILD_DIR:-build}/pulsewake-replay"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$replay" tests/data/easy_clear.replay >"$tmp/recorded" || pw_fail "the stored clear did not replay"
cat "$tmp/recorded"
fragment=$(grep -o 'run=[A-Za-z0-9_-]*' "$tmp/recorded" | head -1)
[ -n "$fragment" ] || pw_fail "no link printed beside the mission's result"
read -r moves seconds score rank < <(sed -n 's/.*cleared in \([0-9]*\) s with \([0-9]*\) moves: score \([0-9]*\), rank \([A-Z]*\).*/\2 \1 \3 \4/p' "$tmp/recorded")
[ -n "$rank" ] || pw_fail "no cleared mission in the stored recording"

for given in "https://example.org/pulsewake/index.html#$fragment" "#$fragment" "$fragment"; do
    "$replay" "$given" >"$tmp/out" 2>"$tmp/err"; status=$?
    [ $status -eq 0 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "the link gave exit $status, not 0"; }
    want=$(printf 'difficulty Easy\noutcome    cleared\nmoves      %s\nseconds    %s\nscore      %s\nrank       %s' \
           "$moves" "$seconds" "$score" "$rank")
    [ "$(cat "$tmp/out")" = "$want" ] || { diff <(echo "$want") "$tmp/out"; pw_fail "the link's figures differ from the recording's"; }
done
echo "the link proves: $moves moves, $seconds s, score $score, rank $rank"

text=${fragment#run=}
last=${text: -1}
[ "$last" = A ] && other=B || other=A
while IFS='|' read -r given why; do
    "$replay" "$given" >"$tmp/out" 2>"$tmp/err"; status=$?
    [ $status -eq 2 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "'${given:0:40}...' gave exit $status, not 2"; }
    grep -qF "$why" "$tmp/err" || { cat "$tmp/err"; pw_fail "'${given:0:40}...': no \"$why\" message"; }
    [ -s "$tmp/out" ] && pw_fail "a refused link printed figures: $(cat "$tmp/out")"
    echo "refused: $(cat "$tmp/err")"
done <<CASES
run=${text:0:${#text}-5}|damaged
run=${text:0:${#text}-1}$other|damaged
run=${text}A|damaged
run=${text:0:10}*${text:11}|cannot be part of a link
run=|holds no run
run=AQAAAAAAAAD334ip|its mission ends in pass 0, before the first pass of play
CASES

# A mission of the day's link (the mission of 2026-12-17, played from the title by the unit tests):
# the tool names the day above the figures; the same run claiming that day with another start, its
# check digits made anew, is refused.
daily=AojFAgJGxpuscgMhyAaQAyiYB5ADKNgEkAMRyfrQ
"$replay" "run=$daily" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; pw_fail "the day's link was refused"; }
[ "$(head -2 "$tmp/out")" = "$(printf 'day 2026-12-17\ndifficulty Hard')" ] || { cat "$tmp/out"; pw_fail "the day's link did not name its day"; }
forged=$(python3 -c '
import base64, sys, zlib
text = sys.argv[1]
body = bytearray(base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))[:-4])
body[5] ^= 1  # the lowest byte of the random state, after the version, the day and the difficulty
body += zlib.crc32(bytes(body)).to_bytes(4, "little")
print(base64.urlsafe_b64encode(bytes(body)).decode().rstrip("="))' "$daily")
"$replay" "run=$forged" >"$tmp/out" 2>"$tmp/err"; status=$?
[ $status -eq 2 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "a link claiming the day with another start gave exit $status, not 2"; }
grep -qF "claims the mission of 2026-12-17" "$tmp/err" || { cat "$tmp/err"; pw_fail "the forged day's link was not named as such"; }
echo "the day's link names its day; a forged one: $(cat "$tmp/err")"

# Clicking as fast as the game counts clicks (every 2 passes) in the start zone, then walking out
# until caught: 4800 clicks make a link the tool proves, 5000 are too many for one.
mission_of() {
    head -10 tests/data/easy_clear.replay
    for _ in $(seq "$1"); do printf '1 1 70 100\n1 0 70 100\n1 1 70 380\n1 0 70 380\n'; done
    for _ in $(seq 400); do printf '1 1 620 240\n16 0 620 240\n'; done
}
mission_of 2400 >"$tmp/fits.replay"
"$replay" "$tmp/fits.replay" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; pw_fail "the fast clicker's recording did not replay"; }
fragment=$(grep -o 'run=[A-Za-z0-9_-]*' "$tmp/out") || { head -3 "$tmp/out"; pw_fail "no link for 4800 clicks"; }
"$replay" "$fragment" >"$tmp/proof" 2>"$tmp/err" || { cat "$tmp/err"; pw_fail "the link of 4800 clicks was refused"; }
grep -q '^moves      48[0-9][0-9]$' "$tmp/proof" || { cat "$tmp/proof"; pw_fail "the link of 4800 clicks proved other moves"; }
echo "4800 clicks: a link of $((${#fragment} - 4)) characters, proved"
mission_of 2500 >"$tmp/long.replay"
"$replay" "$tmp/long.replay" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; pw_fail "the long recording did not replay"; }
grep -q 'mission failed' "$tmp/out" || { head -3 "$tmp/out"; pw_fail "the long recording's mission did not end"; }
grep -q 'run=' "$tmp/out" && pw_fail "a link too long to share was printed: $(grep -o 'run=.\{20\}' "$tmp/out")"
grep -qx '           not shared: This run is too long to share.' "$tmp/out" || { head -3 "$tmp/out"; pw_fail "the run too long to share was not named as such"; }
echo "5000 clicks: $(sed -n 2p "$tmp/out" | sed 's/^ *//')"
echo "share link: ok"
