#!/usr/bin/env bash
# Runs the tests, the whole suite or the parts named by their labels:
#
#   bash tools/test.sh                 the full run (what CI runs): every label below
#   bash tools/test.sh unit            the game's rules on the headless platform: build/ only
#   bash tools/test.sh unit sdl system any list of labels
#
# Labels (each test's says what it needs; tests/CMakeLists.txt):
#   sanitize  the unit and SDL tests under the address and undefined-behaviour sanitizers (build-sanitize/)
#   unit      the game logic on the headless platform, and the Linux clock (build/)
#   sdl       the SDL2 layer with a real renderer on SDL's dummy drivers (build/)
#   system    the real binary under Xvfb, the shipped data, the build's own checks (build/)
#   web       the page in the browsers, the replays under Node (tools/build-web.sh)
#   windows   the Windows zip under Wine (tools/build-windows.sh)
#   deb       the .deb installed, played and removed with dpkg (tools/build-deb.sh)
#   deps      the WebAssembly and Windows libraries' music decode and loop (both cross builds)
#   style     the C and C++ sources as tools/format.sh leaves them (clang-format)
# Installs the Debian packages those labels need (tools/install-deps.sh), builds only what they
# need, runs only them, and ends with one line per label: passed, skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

all=(sanitize unit sdl system web windows deb deps style)
if [ $# -eq 0 ]; then labels=("${all[@]}"); full=1; else labels=("$@"); full=0; fi
for label in "${labels[@]}"; do
  [[ " ${all[*]} " == *" $label "* ]] ||
    { echo "test.sh: no label '$label' (labels: ${all[*]})" >&2; exit 2; }
done
has() { [[ " ${labels[*]} " == *" $1 "* ]]; }

if [ $full = 1 ]; then
  groups=(test)
else
  groups=(unit)
  if has system; then groups+=(system); fi
  if has web; then groups+=(system web browsers); fi
  if has windows; then groups+=(system windows); fi
  if has deb; then groups+=(system deb); fi
  if has deps; then groups+=(system web windows); fi
fi
bash tools/install-deps.sh "${groups[@]}"
jobs=$(nproc)
status=0
runs=()

if has sanitize; then
  cmake --preset sanitize >/dev/null  # build-sanitize/
  cmake --build --preset sanitize -j"$jobs" --target pulsewake_tests pulsewake_clock_tests pulsewake_sdl_tests
  rm -f build-sanitize/junit.xml
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -L '^sanitize$' --output-on-failure -j"$jobs" \
    --output-junit "$root/build-sanitize/junit.xml" || status=1
  runs+=("build-sanitize=$root/build-sanitize/junit.xml")
fi

rest=()
for label in "${labels[@]}"; do [ "$label" = sanitize ] || rest+=("$label"); done
if [ ${#rest[@]} -gt 0 ]; then
  cmake --preset linux >/dev/null  # build/, with the tests even if it was made without
  if [[ " ${rest[*]} " =~ ^(\ (unit|sdl|style))+\ $ ]]; then
    # The GoogleTest suites alone need only their own binaries; the style check needs none.
    targets=()
    if has unit; then targets+=(pulsewake_tests pulsewake_clock_tests); fi
    if has sdl; then targets+=(pulsewake_sdl_tests); fi
    if [ ${#targets[@]} -gt 0 ]; then cmake --build --preset linux -j"$jobs" --target "${targets[@]}"; fi
  else
    cmake --build --preset linux -j"$jobs"
  fi
  if has web || has deps; then bash tools/build-web.sh; fi  # dist/web and build-web/
  if has deb; then bash tools/build-deb.sh; fi
  if has windows || has deps; then bash tools/build-windows.sh; fi
  selection=()
  if [ $full = 0 ]; then
    selection=(-L "^($(IFS='|'; echo "${rest[*]}"))\$")
  fi
  rm -f build/junit.xml
  # The full run selects nothing: a test without a label runs, and the summary fails it.
  ctest --test-dir build "${selection[@]}" --output-on-failure -j"$jobs" \
    --output-junit "$root/build/junit.xml" || status=1
  runs+=("build=$root/build/junit.xml")
fi

python3 tools/lib/test_summary.py "${runs[@]}" || status=1
exit $status
