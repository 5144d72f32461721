#!/usr/bin/env bash
# Retakes the README's screenshots from the real game: builds it, plays the same game as
# tests/system/end_to_end.sh under Xvfb (which saves the title, the selection with a pointed label
# and a mission in play as it goes), and replaces docs/screenshots/*.png only if that whole game
# passed. The pulses are random, so every run gives a different mission picture.
# That game ends caught; the result picture shows a clear instead: the recorded clear
# tests/data/easy_clear.replay is replayed for its time and moves, and pulsewake-result-shot draws
# the result screen of that outcome with the game's own code on the SDL platform.
#
#   bash tools/take-screenshots.sh      (builds in build/, the linux preset's folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build

bash tools/install-deps.sh system
cmake --preset linux >/dev/null
cmake --build --preset linux --target pulsewake pulsewake-replay pulsewake-result-shot -j"$(nproc)"

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
PULSEWAKE_BIN="$build/pulsewake" PULSEWAKE_BUILD_DIR="$build" PULSEWAKE_SCREENSHOTS="$shots" \
    bash tests/system/end_to_end.sh

replayed=$("$build/pulsewake-replay" tests/data/easy_clear.replay)
read -r seconds moves score rank < <(sed -n \
    's/.*mission cleared in \([0-9]*\) s with \([0-9]*\) moves: score \([0-9]*\), rank \([A-Z]*\).*/\1 \2 \3 \4/p' \
    <<<"$replayed" | head -n1)
[ -n "${rank:-}" ] || { echo "the recorded clear did not clear: $replayed" >&2; exit 1; }
drawn=$("$build/tools/pulsewake-result-shot" "$shots/result.png" "$seconds" "$moves")
echo "$drawn"
# The picture shows the score and rank the replayed game reached.
[[ $drawn == *"score $score, rank $rank" ]] || { echo "the replay scored $score, $rank" >&2; exit 1; }

mkdir -p docs/screenshots
for name in title select mission result; do
    [ -s "$shots/$name.png" ] || { echo "no $name.png was taken" >&2; exit 1; }
    cp "$shots/$name.png" "docs/screenshots/$name.png"
done
echo "docs/screenshots: title.png select.png mission.png result.png"
