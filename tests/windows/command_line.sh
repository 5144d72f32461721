#!/usr/bin/env bash
# needs: wine wine64
#
# The command-line table (tests/data/command_lines.txt) through the Windows build's own parsing
# under Wine: build-windows/pulsewake-cmdline-check.exe (built by tools/build-windows.sh from the
# game's command-line rule and its Windows platform call) starts itself once per case with the
# case's raw command line passed literally (CreateProcessW), and each child checks the line it
# got, the command-line text it takes from it and the full-screen decision.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/wine.sh
source tests/lib/wine.sh
wine_need_tools
check=$WINE_BUILD/pulsewake-cmdline-check.exe
[ -f "$check" ] || pw_skip "$check is not built (bash tools/build-windows.sh)"

e2e_step "prefix"
wine_prefix
e2e_step "cases"
# Run from the repository root, which Wine sees on its drive Z:, so the table's relative path holds.
env -u DISPLAY wine "$check" tests/data/command_lines.txt >"$E2E_WORK/check.out" 2>"$E2E_WORK/check.err"
status=$?
sed 's/^/  /' "$E2E_WORK/check.out"
((status == 0)) || pw_fail "the Windows build decided some cases wrongly (status $status): $(tail -n 3 "$E2E_WORK/check.err")"
grep -q '^[0-9]* cases, 0 failed' "$E2E_WORK/check.out" || pw_fail "no summary line from the checker"
echo "PASS: $(tail -n 1 "$E2E_WORK/check.out") under Wine"
