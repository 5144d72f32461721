#!/usr/bin/env bash
# No test drops out of the suite unseen, on a clean copy of the sources (the tracked files only):
# a test file put in a label's folder is built without being listed;
# the Linux clock tests are built and listed under unit; a test source no target compiles, a
# folder of test scripts with none left, and a script in tests/deps/ that no test runs stop the
# configure naming them, and so does a misspelt run-alone (SERIAL) keyword or name; a GoogleTest
# binary that lists no test, or is not built, fails `ctest -L` under its label, by name.
# needs: cmake, git, libgtest-dev, Debian's SDL2 development packages
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
# shellcheck source=tests/lib/copies.sh
source tests/lib/copies.sh
pw_need cmake git
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || pw_skip "not a git checkout: no tracked files to copy"

pw_copies guard
export CMAKE_GENERATOR="Unix Makefiles"

# --- As it is: configures; the clock tests are built and listed under unit ------------------------
fresh ok
configure ok || { cat "$work/ok.log"; pw_fail "the sources as they are do not configure"; }
(cd "$work/ok" && cmake --build build -j2 --target pulsewake_clock_tests) >"$work/ok.build.log" 2>&1 ||
    { tail -n 30 "$work/ok.build.log"; pw_fail "the clock tests do not build"; }
listed=$(ctest --test-dir "$work/ok/build" -N -L '^unit$' | grep -c ' unit\.LinuxClock')
[ "$listed" -gt 0 ] || pw_fail "ctest -L unit lists no unit.LinuxClock test: $(ctest --test-dir "$work/ok/build" -N -L '^unit$')"
echo "ok: the Linux clock tests build and are listed under unit"

# The binary not built is a failure under its label, not an empty pass.
out=$(ctest --test-dir "$work/ok/build" -L '^unit$' -R 'pulsewake_tests_not_built' 2>&1) &&
    pw_fail "ctest -L unit passed with pulsewake_tests not built: $out"
grep -q 'unit\.pulsewake_tests_not_built' <<<"$out" || pw_fail "the unbuilt binary is not named: $out"
echo "ok: a test binary not built fails the run, by name"

# --- A test file no target lists stops the configure, named ----------------------------------------
fresh stray
printf '#include <gtest/gtest.h>\nTEST(Stray, Counts) { EXPECT_EQ(1, 2); }\n' >"$work/stray/tests/zz_test.cpp"
configure stray && pw_fail "configured with tests/zz_test.cpp, which no target compiles"
grep -q 'tests/zz_test.cpp' "$work/stray.log" || { cat "$work/stray.log"; pw_fail "the message does not name tests/zz_test.cpp"; }
echo "ok: a test file no target compiles stops the configure, named"

# --- A test file put in a label's folder is built and run without being listed ---------------------
fresh folder
printf '#include <gtest/gtest.h>\nTEST(NewFile, Runs) { EXPECT_EQ(1, 1); }\n' >"$work/folder/tests/unit/zz_new_test.cpp"
printf '#include <gtest/gtest.h>\nTEST(NewSdlFile, Runs) { EXPECT_EQ(1, 1); }\n' >"$work/folder/tests/sdl/zz_new_test.cpp"
configure folder || { cat "$work/folder.log"; pw_fail "a new test file in tests/unit/ or tests/sdl/ stops the configure"; }
for pair in unit/zz_new_test.cpp:pulsewake_tests sdl/zz_new_test.cpp:pulsewake_sdl_tests; do
    grep -q "${pair%%:*}" "$work/folder/build/tests/CMakeFiles/${pair#*:}.dir/build.make" ||
        pw_fail "tests/${pair%%:*} is not compiled into ${pair#*:}, whose tests all run under its label"
done
echo "ok: a test file put in tests/unit/ or tests/sdl/ is built into its label's binary, unlisted"

# --- The clock tests' condition broken: the configure names their source ----------------------------
fresh clock
sed -i 's/PULSEWAKE_TARGET STREQUAL "Linux"/PULSEWAKE_TARGET STREQUAL "linux"/' "$work/clock/tests/CMakeLists.txt"
grep -q 'STREQUAL "linux"' "$work/clock/tests/CMakeLists.txt" || pw_fail "tests/CMakeLists.txt no longer builds the clock tests under that condition"
configure clock && pw_fail "configured with the clock tests left out"
grep -q 'tests/unit/platform/linux_clock_test.cpp' "$work/clock.log" ||
    { cat "$work/clock.log"; pw_fail "the message does not name tests/unit/platform/linux_clock_test.cpp"; }
echo "ok: the clock tests left out stop the configure, named"

# --- A folder of test scripts emptied stops the configure, named ------------------------------------
fresh empty
rm "$work"/empty/tests/deb/*.sh
configure empty && pw_fail "configured with no script in tests/deb/"
grep -q 'tests/deb/' "$work/empty.log" || { cat "$work/empty.log"; pw_fail "the message does not name tests/deb/"; }
echo "ok: a folder of test scripts with none left stops the configure, named"

# --- A script in tests/deps/ (registered by hand, with arguments) that no test runs ----------------------
fresh deps
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/deps/tests/deps/zz_new.sh"
configure deps && pw_fail "configured with tests/deps/zz_new.sh, which no test runs"
grep -q 'tests/deps/zz_new' "$work/deps.log" || { cat "$work/deps.log"; pw_fail "the message does not name tests/deps/zz_new.sh"; }
echo "ok: a script in tests/deps/ that no test runs stops the configure, named"

# --- A test binary listing no test fails the run under its label, named ---------------------------------
# (Registered in the first copy, already built: the clock binary again, through a filter that
# matches none of its tests.)
echo 'pulsewake_gtest_group(pulsewake_clock_tests LABEL unit PREFIX unit.none FILTER "NoSuchSuite.*")' \
    >>"$work/ok/tests/CMakeLists.txt"
configure ok || { cat "$work/ok.log"; pw_fail "the copy with a filtered group does not configure"; }
(cd "$work/ok" && cmake --build build -j2 --target pulsewake_clock_tests) >"$work/ok.build.log" 2>&1 ||
    { tail -n 30 "$work/ok.build.log"; pw_fail "the clock tests do not build again"; }
out=$(ctest --test-dir "$work/ok/build" -L '^unit$' -R '^unit\.none\.' 2>&1) &&
    pw_fail "ctest -L unit passed with a binary listing no test: $out"
grep -q 'unit\.none\.pulsewake_clock_tests_registered_nothing' <<<"$out" ||
    pw_fail "the binary listing no test is not named: $out"
echo "ok: a test binary listing no test fails the run, by name"

# --- The run-alone setting misspelt: a keyword, or a test's name ------------------------------------
# (A test that judges the pace beside a browser or Wine fails by chance, so neither may drop silently.)
fresh serial
sed -i 's/PREFIX system SERIAL standstill valgrind/PREFIX system SERAIL standstill valgrind/' "$work/serial/tests/CMakeLists.txt"
grep -q 'SERAIL' "$work/serial/tests/CMakeLists.txt" || pw_fail "tests/CMakeLists.txt no longer runs system.standstill alone that way"
configure serial && pw_fail "configured with the keyword SERIAL misspelt"
grep -q 'SERAIL' "$work/serial.log" || { cat "$work/serial.log"; pw_fail "the message does not name SERAIL"; }
sed -i 's/PREFIX system SERAIL standstill valgrind/PREFIX system SERIAL standstil valgrind/' "$work/serial/tests/CMakeLists.txt"
configure serial && pw_fail "configured with the run-alone test 'standstil', which has no script"
grep -qw 'standstil' "$work/serial.log" || { cat "$work/serial.log"; pw_fail "the message does not name standstil"; }
echo "ok: a misspelt run-alone keyword or test name stops the configure, named"
echo "PASS"
