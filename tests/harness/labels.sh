#!/usr/bin/env bash
# The label table (tests/labels.md) is the one word on what each label needs:
#  1. the README shows the same rows;
#  2. every label of the build's tests is in it, and every label in it (but the sanitizer's, built
#     in its own tree) has tests in the build;
#  3. the run's summary fails a test without a label, and a test whose label is not in the table,
#     naming each, and passes a run where every test has a label of the table (a small CTest
#     project of its own, so the real suite's results do not decide it);
#  4. tools/test.sh refuses a label that is not in the table.
# needs: cmake (ctest), python3
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
pw_need ctest:cmake python3
root=$PWD
build=${PULSEWAKE_BUILD_DIR:-build}
[ -f "$build/CTestTestfile.cmake" ] || pw_fail "no CTest files in $build (set PULSEWAKE_BUILD_DIR)"

# The rows of the file's label table: the table under its "| label |" heading, and no other table.
rows() { awk '/^\| label \|/ { t = 1; next } t && !/^\|/ { exit } t && /^\| `[a-z]+` \|/' "$1"; }
table_labels() { rows tests/labels.md | sed -E 's/^\| `([a-z]+)`.*/\1/'; }

# --- 1. The README's copy -------------------------------------------------------------------------
[ -n "$(rows tests/labels.md)" ] || pw_fail "tests/labels.md has no row"
diff <(rows tests/labels.md) <(rows README.md) >/dev/null ||
    pw_fail "README.md's label table differs from tests/labels.md: $(diff <(rows tests/labels.md) <(rows README.md))"
echo "ok: the README shows the table's rows"

# --- 2. The build's labels and the table's -----------------------------------------------------------
built=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    print(t["name"] + "\t" + (" ".join(props.get("LABELS", [])) or "-"))')
while IFS=$'\t' read -r name labels; do
    [ "$labels" != - ] || pw_fail "$name has no label"
    for label in $labels; do
        table_labels | grep -qx "$label" || pw_fail "$name has the label '$label', which tests/labels.md does not have"
    done
done <<<"$built"
for label in $(table_labels); do
    [ "$label" = sanitize ] && continue
    cut -f2 <<<"$built" | tr ' ' '\n' | grep -qx "$label" ||
        pw_fail "the label '$label' of tests/labels.md has no test in $build"
done
echo "ok: the build's tests carry the table's labels, and each label has tests"

# --- 3. The summary on a run of its own --------------------------------------------------------------
work=$(mktemp -d /tmp/pulsewake-labels.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.21)
project(labels NONE)
enable_testing()
add_test(NAME unit.ok COMMAND true)
set_tests_properties(unit.ok PROPERTIES LABELS unit)
if(WITH_UNLABELLED)
  add_test(NAME system.nolabel COMMAND true)
endif()
if(WITH_UNKNOWN)
  add_test(NAME odd.one COMMAND true)
  set_tests_properties(odd.one PROPERTIES LABELS oddlabel)
endif()
EOF
cat >"$work/src/CMakePresets.json" <<'EOF'
{"version": 3,
 "configurePresets": [{"name": "linux", "binaryDir": "${sourceDir}/build"}],
 "testPresets": [{"name": "linux", "configurePreset": "linux"}]}
EOF
summary() {  # summary CMAKE_ARGS...: configure, run and summarise; the summary's status and output
    rm -rf "$work/src/build"
    (cd "$work/src" && cmake --preset linux "$@" >/dev/null && ctest --preset linux --output-junit "$work/junit.xml" >/dev/null) ||
        pw_fail "the small CTest project did not run ($*)"
    (cd "$work/src" && python3 "$root/tools/lib/test_summary.py" --table "$root/tests/labels.md" "linux=$work/junit.xml") >"$work/out" 2>&1
}
summary || pw_fail "the summary fails a run where every test has a label of the table: $(cat "$work/out")"
grep -qx 'unit: 1 passed, 0 skipped' "$work/out" || pw_fail "the summary does not count the passed test: $(cat "$work/out")"
summary -DWITH_UNLABELLED=ON && pw_fail "the summary passed a run with a test without a label: $(cat "$work/out")"
grep -q '^FAIL: .*system\.nolabel' "$work/out" || pw_fail "the summary does not name the test without a label: $(cat "$work/out")"
summary -DWITH_UNKNOWN=ON && pw_fail "the summary passed a run with a label not in the table: $(cat "$work/out")"
grep -q '^FAIL: .*oddlabel' "$work/out" || pw_fail "the summary does not name the label missing from the table: $(cat "$work/out")"
echo "ok: the summary fails a test without a label and a label not in the table, naming each"

# --- 4. test.sh refuses a label the table does not have ------------------------------------------------
out=$(bash tools/test.sh oddlabel 2>&1) && pw_fail "tools/test.sh took the label 'oddlabel'"
grep -q "no label 'oddlabel'" <<<"$out" || pw_fail "tools/test.sh does not name the unknown label: $out"
echo "ok: tools/test.sh refuses a label that is not in the table"
echo "PASS"
