#!/usr/bin/env bash
# The rules' figures on this machine (pulsewake-agree: every click of the picture walked from a few
# starting points, and a seeded batch of generated recordings replayed and watched) are the ones
# stored in tests/data/agreement.txt, which the WebAssembly build under Node and the Windows build
# under Wine must print as well (tests/web/web_agreement.sh, tests/windows/agreement.sh).
# needs: (nothing beyond the build)
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
agree="${PULSEWAKE_BUILD_DIR:-build}/pulsewake-agree"
[ -x "$agree" ] || pw_fail "no agreement program at $agree"

got=$("$agree") || pw_fail "pulsewake-agree failed (exit $?)"
echo "$got"
diff <(echo "$got") tests/data/agreement.txt ||
    pw_fail "this build's figures differ from tests/data/agreement.txt (above: < this build, > stored)"
echo "PASS: the native figures are the stored ones"
