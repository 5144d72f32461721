# Copies of the tracked sources, for the harness tests that break one on purpose and want to see
# its guard catch it. Sourced after check.sh, from the top of the checkout.

pw_copies() {  # pw_copies NAME: $work, a new temporary folder for the copies, removed on exit
    work=$(mktemp -d "/tmp/pulsewake-$1.XXXXXX") || pw_fail "cannot make a temporary folder"
    trap 'rm -rf "$work"' EXIT
}
fresh() {  # fresh NAME: a new copy of the tracked files in $work/NAME
    mkdir "$work/$1" || pw_fail "cannot make $work/$1"
    git ls-files -z | tar -c --null -T - -f - | tar -x -C "$work/$1" || pw_fail "could not copy the tracked files"
}
configure() {  # configure NAME: the linux preset in that copy, its output in $work/NAME.log
    (cd "$work/$1" && cmake --preset linux) >"$work/$1.log" 2>&1
}
