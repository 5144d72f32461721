#!/usr/bin/env bash
# The same rules in WebAssembly: the recorded games replay under Node, from the replay driver built
# for the browser's target, to the same outcome and run checksum as on the native build; a file it
# cannot read is refused there as natively, never taken for a short recording.
# needs: nodejs; the browser build (bash tools/build-web.sh) and the native build
set -u
cd "$(dirname "$0")/../.." || exit 1
native="${PULSEWAKE_BUILD_DIR:-build}/pulsewake-replay"
wasm="${PULSEWAKE_WEB_BUILD_DIR:-build-web}/pulsewake-replay.js"
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
pw_need node
[ -f "$wasm" ] || pw_skip "no WebAssembly replay at $wasm (bash tools/build-web.sh)"
[ -x "$native" ] || pw_fail "no native replay at $native"

status=0
for recording in tests/data/cycle.replay tests/data/easy_clear.replay; do
    want=$("$native" "$recording") || pw_fail "the native replay of $recording failed"
    got=$(node "$wasm" "$recording"); code=$?
    echo "== $recording under node (exit $code)"
    echo "$got"
    if [ $code -ne 0 ]; then
        echo "FAIL: $recording did not replay to its stored checksum under node"; status=1
    elif [ "$got" != "$want" ]; then
        echo "FAIL: $recording: node and native differ"; diff <(echo "$want") <(echo "$got"); status=1
    fi
    grep -q '^checksum ' <<<"$got" || { echo "FAIL: no checksum printed for $recording"; status=1; }
done
# A read that fails is not the file's end there either (a folder opens, but reading it fails).
folder=$(mktemp -d)
got=$(node "$wasm" "$folder" 2>&1 >/dev/null); code=$?
want=$("$native" "$folder" 2>&1 >/dev/null)
rmdir "$folder"
if [ $code -ne 2 ] || [ "$got" != "$want" ] || ! grep -q "cannot read the file" <<<"$got"; then
    echo "FAIL: a folder under node: exit $code, '$got' (native: '$want')"; status=1
else
    echo "refused under node: $got"
fi
[ $status -eq 0 ] && echo "PASS: both recordings replay under node to the native outcome and checksum"
exit $status
