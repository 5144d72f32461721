# shellcheck shell=bash
# How a test script ends when it cannot go on. CTest is told SKIP_RETURN_CODE 77 for every script,
# so a test that cannot run shows as skipped, never as passed. Under CI=true every tool is
# installed and every test must run: a skip there is a failure, with its reason.
#
#   source tests/lib/check.sh
#   pw_need xdotool import:imagemagick   # skips when a command is missing
#   pw_skip "no browser build"    # 77, or 1 under CI=true
#   pw_fail "the window is 0x0"   # 1 (after the script's PW_ON_FAIL function, if it names one)

# pw_fail REASON...: ends the script as failed. A script with more to tell on failure (the game's
# last words, a screenshot) names a function in PW_ON_FAIL; it runs once, after the reason.
pw_fail() {
    echo "FAIL: $*"
    if [ -n "${PW_ON_FAIL:-}" ]; then
        local hook=$PW_ON_FAIL
        PW_ON_FAIL=
        "$hook"
    fi
    exit 1
}

# pw_skip REASON...: ends the script as skipped (77), or as failed (1) under CI=true.
pw_skip() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: skipped under CI=true, where every test must run: $*"
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}

# pw_need COMMAND[:PACKAGE]...: skips the script when a command is not installed, naming the Debian
# package that has it where given.
pw_need() {
    local c
    for c in "$@"; do
        command -v "${c%%:*}" >/dev/null 2>&1 && continue
        [ "${c#*:}" = "$c" ] && pw_skip "$c is not installed"
        pw_skip "${c%%:*} is not installed (Debian package ${c#*:})"
    done
}
