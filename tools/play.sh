#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it from the repository root, where data/ is.
# Any argument is passed on: `tools/play.sh full` plays full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play
cmake --preset release >/dev/null  # build-release/
cmake --build --preset release -j"$(nproc)" --target pulsewake
exec ./build-release/pulsewake "$@"
