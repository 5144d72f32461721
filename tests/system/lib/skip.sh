# shellcheck shell=bash
# Skipping a system test. CTest is told SKIP_RETURN_CODE 77 for every script here, so a test that
# cannot run shows as skipped, never as passed. Under CI=true every tool is installed and every
# test must run: a skip there is a failure, with its reason.

# skip_test REASON...: ends the script as skipped (77), or as failed (1) under CI=true.
skip_test() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: skipped under CI=true, where every test must run: $*"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}
