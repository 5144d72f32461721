#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it from the repository root, where data/ is.
# Any argument is passed on: `tools/play.sh full` plays full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPULSEWAKE_TESTS=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target pulsewake
exec ./build-release/pulsewake "$@"
