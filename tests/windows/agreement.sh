#!/usr/bin/env bash
# needs: wine wine64
#
# The rules built for Windows, under Wine, print the same figures as every other target
# (tests/data/agreement.txt, see tests/system/agreement.sh), and replay the stored recordings to
# the native build's outcomes and checksums: build-windows/pulsewake-agree.exe and
# pulsewake-replay.exe, test programs built by tools/build-windows.sh and not shipped.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/wine.sh
source tests/lib/wine.sh
wine_need_tools
agree=$WINE_BUILD/pulsewake-agree.exe
replay=$WINE_BUILD/pulsewake-replay.exe
native="${PULSEWAKE_BUILD_DIR:-build}/pulsewake-replay"
for exe in "$agree" "$replay"; do
    [ -f "$exe" ] || pw_skip "$exe is not built (bash tools/build-windows.sh)"
done
[ -x "$native" ] || pw_fail "no native replay at $native"

e2e_step "prefix"
wine_prefix
e2e_step "figures"
start=$SECONDS
# Windows writes CR LF; the figures are the same lines.
env -u DISPLAY wine "$agree" >"$E2E_WORK/agree.out" 2>"$E2E_WORK/agree.err" ||
    pw_fail "pulsewake-agree.exe failed (exit $?): $(tail -n 3 "$E2E_WORK/agree.err")"
tr -d '\r' <"$E2E_WORK/agree.out" >"$E2E_WORK/agree.txt"
sed 's/^/  /' "$E2E_WORK/agree.txt"
echo "  (under Wine in $((SECONDS - start)) s)"
diff "$E2E_WORK/agree.txt" tests/data/agreement.txt ||
    pw_fail "the Windows figures differ from tests/data/agreement.txt (above: < Wine, > stored)"

e2e_step "replays"
# Run from the repository root, which Wine sees on its drive Z:, so the relative paths hold.
for recording in tests/data/cycle.replay tests/data/easy_clear.replay; do
    want=$("$native" "$recording") || pw_fail "the native replay of $recording failed"
    got=$(env -u DISPLAY wine "$replay" "$recording" 2>"$E2E_WORK/replay.err" | tr -d '\r')
    status=${PIPESTATUS[0]}
    echo "$got" | sed 's/^/  /'
    ((status == 0)) || pw_fail "$recording did not replay to its stored checksum under Wine (exit $status)"
    [ "$got" = "$want" ] || { diff <(echo "$want") <(echo "$got"); pw_fail "$recording: Wine and native differ"; }
done
# The test tools stay out of what players get.
if [ -f "$WINE_ZIP" ] && command -v unzip >/dev/null; then
    shipped=$(unzip -Z1 "$WINE_ZIP" | grep -Ei 'pulsewake-(agree|replay|soak|cmdline-check)')
    [ -z "$shipped" ] || pw_fail "the zip ships test tools: $shipped"
fi
echo "PASS: the Windows figures under Wine are the stored ones, and both recordings replay to the native outcomes and checksums"
