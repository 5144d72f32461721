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

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPULSEWAKE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs" --target pulsewake_tests pulsewake_sdl_tests
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-sanitize/tests/pulsewake_tests --gtest_brief=1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build-sanitize/tests/pulsewake_sdl_tests --gtest_brief=1
unset ASAN_OPTIONS UBSAN_OPTIONS

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSEWAKE_TESTS=ON >/dev/null  # even if build/ was made without
cmake --build build -j"$jobs"
bash tools/build-web.sh  # dist/web and build-web/ for the browser tests (label web)
bash tools/build-deb.sh
bash tools/build-windows.sh
ctest --test-dir build --output-on-failure -j"$jobs"
