#!/usr/bin/env bash
# needs: build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
#        libsdl2-ttf-dev xvfb xdotool imagemagick x11-utils python3 python3-xlib
#
# Retakes the README's screenshots from the real game: builds it, plays the same game as
# tests/system/end_to_end.sh under Xvfb (which saves the title, the selection with a pointed label,
# a mission in play and the full result as it goes), and replaces docs/screenshots/*.png only if
# that whole game passed. The pulses are random, so every run gives a different mission picture.
#
#   bash tools/take-screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target pulsewake -j"$(nproc)"

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
PULSEWAKE_BIN="$build/pulsewake" PULSEWAKE_BUILD_DIR="$build" PULSEWAKE_SCREENSHOTS="$shots" \
    bash tests/system/end_to_end.sh

mkdir -p docs/screenshots
for name in title select mission result; do
    [ -s "$shots/$name.png" ] || { echo "no $name.png was taken" >&2; exit 1; }
    cp "$shots/$name.png" "docs/screenshots/$name.png"
done
echo "docs/screenshots: title.png select.png mission.png result.png"
