#!/usr/bin/env bash
# needs: ctest (cmake)
#
# A system test that cannot run shows as skipped, and fails under CI=true. The no-sound test is run
# through CTest, as the suite runs it, with a PATH that has everything but Xvfb:
#  - on its own it exits 77, and CTest reports it as skipped, not passed;
#  - with CI=true (where every tool is installed) it exits 1 with its reason, and CTest reports a
#    failure.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh

build=${PULSEWAKE_BUILD_DIR:-build}
ctest_bin=$(command -v ctest) || pw_skip "ctest is not installed"
# The tests folder of the build, so that this CTest keeps its logs apart from the one running it.
[ -f "$build/tests/CTestTestfile.cmake" ] || pw_fail "no CTest files in $build/tests (set PULSEWAKE_BUILD_DIR)"

work=$(mktemp -d "/tmp/pulsewake-skips.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every command of PATH, the first of each name as PATH finds it, except Xvfb.
mkdir "$work/bin"
IFS=: read -ra dirs <<<"$PATH"
for d in "${dirs[@]}"; do
    [ -d "$d" ] || continue
    find "$d" -maxdepth 1 \( -type f -o -type l \) -perm -u+x ! -name Xvfb -print0 |
        xargs -0 -r ln -s -t "$work/bin" 2>/dev/null
done
PATH="$work/bin" command -v Xvfb >/dev/null && pw_fail "could not hide Xvfb"
PATH="$work/bin" command -v bash >/dev/null || pw_fail "the reduced PATH lost bash"

run() {  # run CI-VALUE: the no-sound test through CTest, output in $work/out, status in $status
    if [ -n "$1" ]; then
        env CI="$1" PATH="$work/bin" "$ctest_bin" --test-dir "$build/tests" -R '^system\.no_sound$' \
            --output-on-failure >"$work/out" 2>&1
    else
        env -u CI PATH="$work/bin" "$ctest_bin" --test-dir "$build/tests" -R '^system\.no_sound$' \
            --output-on-failure >"$work/out" 2>&1
    fi
    status=$?
    # The whole of it, indented, for the log.
    sed 's/^/    /' "$work/out"
}

echo "without Xvfb:"
run ""
[ $status -eq 0 ] || pw_fail "CTest failed a skipped test (status $status)"
grep -q 'Skipped' "$work/out" || pw_fail "CTest did not report the test as skipped"
grep -q 'system\.no_sound.*Passed' "$work/out" && pw_fail "CTest reported a skip as passed"

# The script itself, with the reason.
env -u CI PATH="$work/bin" bash tests/system/no_sound.sh >"$work/script" 2>&1; status=$?
[ $status -eq 77 ] || { cat "$work/script"; pw_fail "the script exited $status, not 77"; }
grep -q 'SKIP: Xvfb is not installed' "$work/script" || { cat "$work/script"; pw_fail "no reason for the skip"; }

echo "without Xvfb, CI=true:"
run true
[ $status -ne 0 ] || pw_fail "under CI=true CTest passed a test that could not run"
grep -q 'system\.no_sound.*Failed' "$work/out" || pw_fail "under CI=true the test was not reported as failed"
grep -q 'skipped under CI=true.*Xvfb is not installed' "$work/out" || pw_fail "under CI=true no reason was given"
env CI=true PATH="$work/bin" bash tests/system/no_sound.sh >"$work/script" 2>&1; status=$?
[ $status -eq 1 ] || { cat "$work/script"; pw_fail "under CI=true the script exited $status, not 1"; }
echo "skips: ok"
