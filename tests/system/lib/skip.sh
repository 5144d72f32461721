# shellcheck shell=bash
# The scripts' older name for a skip; tests/lib/check.sh says what a skip is.
# shellcheck source=tests/lib/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../lib/check.sh"

skip_test() { pw_skip "$@"; }
