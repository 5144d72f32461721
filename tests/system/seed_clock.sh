#!/usr/bin/env bash
# needs: gdb python3
#
# The random seed of the real game is the millisecond clock read right after start-up, and that
# clock is the system's monotonic uptime: two starts a few seconds apart must get seeds that differ
# by about the time between them, not by the few milliseconds SDL takes to start.
#
# The real binary runs under gdb (SDL's dummy drivers, no display needed) and stops where it seeds
# its generator; the seed is read there, beside a reading of CLOCK_MONOTONIC taken by Python while
# the game stands still. Run from the repository root with PULSEWAKE_BIN=path/to/pulsewake.
set -u
cd "$(dirname "$0")/../.." || exit 1
BIN=${PULSEWAKE_BIN:-build/pulsewake}

# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
[ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"
pw_need gdb
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3

# seed_at_start: prints "SEED MONO": the seed the game passes to its generator, and the monotonic
# clock in milliseconds (31 bits, as the game holds it) read just after, while the game is stopped.
seed_at_start() {
    local out
    out=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 gdb -q -nx -batch \
        -ex 'set breakpoint pending on' -ex 'break SeedRandom' -ex 'run' \
        -ex 'printf "SEED %u\n", seed' \
        -ex "shell $PY -c 'import time; print(\"MONO\", int(time.monotonic() * 1000) & 0x7FFFFFFF)'" \
        -ex 'kill' --args "$BIN" 2>&1)
    local seed mono
    seed=$(sed -n 's/^SEED \([0-9]*\)$/\1/p' <<<"$out" | head -1)
    mono=$(sed -n 's/^MONO \([0-9]*\)$/\1/p' <<<"$out" | head -1)
    if [ -z "$seed" ] || [ -z "$mono" ]; then
        echo "$out" | tail -20 >&2
        echo "FAIL: the game never reached its seeding under gdb"
        exit 1
    fi
    echo "$seed $mono"
}

read -r seed1 mono1 <<<"$(seed_at_start)" || exit 1
[ -n "${seed1:-}" ] || exit 1
sleep 3
read -r seed2 mono2 <<<"$(seed_at_start)" || exit 1
[ -n "${seed2:-}" ] || exit 1
echo "first start: seed $seed1, monotonic clock $mono1 ms just after"
echo "second start: seed $seed2, monotonic clock $mono2 ms just after"

fail=0
check() {  # check CONDITION WHAT
    if "$PY" -c "import sys; sys.exit(0 if ($1) else 1)"; then echo "ok   $2"; else echo "FAIL $2"; fail=1; fi
}
wrap=2147483648
# Readings a moment apart on one 31-bit clock: the difference taken modulo 2^31.
behind1=$(( (mono1 - seed1 + wrap) % wrap ))
behind2=$(( (mono2 - seed2 + wrap) % wrap ))
apart=$(( (seed2 - seed1 + wrap) % wrap ))
between=$(( (mono2 - mono1 + wrap) % wrap ))
check "0 <= $behind1 < 2000 and 0 <= $behind2 < 2000" \
    "each seed is the monotonic clock read at start-up (it lags the reading just after by $behind1 and $behind2 ms)"
check "$apart >= 2900" "starts 3 s apart give seeds $apart ms apart"
check "abs($apart - $between) < 1500" \
    "the seeds are as far apart as the starts ($apart ms against $between ms by the clock)"
[ "$fail" = 0 ] || exit 1
echo "PASS: the seed is the system's uptime clock and spreads with the time between starts"
