#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: the unit tests under the address and
# undefined-behaviour sanitizers, then the whole suite on a normal build — the game logic on the
# headless platform, the SDL2 layer with a real renderer, the real binary under Xvfb, the data —
# and every other target: the page in headless Chromium, the replays under Node, the Windows build
# under Wine, the .deb through dpkg. The WebAssembly and Windows libraries are built once from
# Debian's sources and cached in ~/.cache/pulsewake-deps.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
jobs=$(nproc)

cmake --preset sanitize >/dev/null  # build-sanitize/
cmake --build --preset sanitize -j"$jobs" --target pulsewake_tests pulsewake_sdl_tests
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-sanitize/tests/pulsewake_tests --gtest_brief=1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build-sanitize/tests/pulsewake_sdl_tests --gtest_brief=1
unset ASAN_OPTIONS UBSAN_OPTIONS

cmake --preset linux >/dev/null  # build/, with the tests even if it was made without
cmake --build --preset linux -j"$jobs"
bash tools/build-web.sh  # dist/web and build-web/ for the browser tests (label web)
bash tools/build-deb.sh
bash tools/build-windows.sh
ctest --test-dir build --output-on-failure -j"$jobs"
