#!/usr/bin/env bash
# A shared run's proof under Node: the WebAssembly pulsewake-replay gives the same figures for a
# link as the native one, and refuses a damaged link with status 2 and the same reason.
# needs: nodejs; the browser build (bash tools/build-web.sh) and the native build
set -u
cd "$(dirname "$0")/../.." || exit 1
native="${PULSEWAKE_BUILD_DIR:-build}/pulsewake-replay"
wasm="${PULSEWAKE_WEB_BUILD_DIR:-build-web}/pulsewake-replay.js"
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
pw_need node:nodejs
[ -f "$wasm" ] || pw_skip "no WebAssembly replay at $wasm (bash tools/build-web.sh)"
[ -x "$native" ] || pw_fail "no native replay at $native"

status=0
for recording in tests/data/easy_clear.replay tests/data/cycle.replay; do
    for fragment in $("$native" "$recording" | grep -o '#run=[A-Za-z0-9_-]*'); do
        want=$("$native" "https://example.org/$fragment") || pw_fail "native refused $fragment"
        got=$(node "$wasm" "https://example.org/$fragment"); code=$?
        echo "== ${fragment:0:40}... under node (exit $code)"; echo "$got"
        if [ $code -ne 0 ] || [ "$got" != "$want" ]; then
            echo "FAIL: node and native differ"; diff <(echo "$want") <(echo "$got"); status=1
        fi
        grep -q '^score ' <<<"$got" || { echo "FAIL: no score printed"; status=1; }
    done
done
# A changed character, and a run ending before the first pass of play.
for damaged in "run=AQBRPsfziwlFAagF4AMR_AfgAxHY" "run=AQAAAAAAAAD334ip"; do
    node "$wasm" "$damaged" >/dev/null 2>/tmp/share-node-err.$$; code=$?
    want=$("$native" "$damaged" 2>&1 >/dev/null)
    got=$(cat /tmp/share-node-err.$$); rm -f /tmp/share-node-err.$$
    if [ $code -ne 2 ] || [ "$got" != "$want" ] || ! grep -q "is damaged" <<<"$got"; then
        echo "FAIL: a damaged link under node: exit $code, '$got' (native: '$want')"; status=1
    else
        echo "refused under node: $got"
    fi
done
[ $status -eq 0 ] && echo "PASS: shared runs prove the same figures under node as natively"
exit $status
