#!/usr/bin/env bash
# The rules in WebAssembly under Node print the same figures as every other target
# (tests/data/agreement.txt, see tests/system/agreement.sh): the walks of every click of the
# picture and the generated recordings, to the bit.
# needs: nodejs; the browser build (bash tools/build-web.sh)
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
pw_need node
wasm="${PULSEWAKE_WEB_BUILD_DIR:-build-web}/pulsewake-agree.js"
[ -f "$wasm" ] || pw_skip "no WebAssembly agreement program at $wasm (bash tools/build-web.sh)"

start=$SECONDS
got=$(node "$wasm") || pw_fail "pulsewake-agree under node failed (exit $?)"
echo "$got"
echo "(under node in $((SECONDS - start)) s)"
diff <(echo "$got") tests/data/agreement.txt ||
    pw_fail "the WebAssembly figures differ from tests/data/agreement.txt (above: < node, > stored)"
echo "PASS: the WebAssembly figures under node are the stored ones"
