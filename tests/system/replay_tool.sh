#!/usr/bin/env bash
# The maintainer's replay program: a stored recording replays to its checksum and exit 0, the same
# with Windows line endings; the same recording started from another clock reading is reported as
# different (exit 1); an unreadable file, or one with values no recording holds, exits 2 naming the line
# (a failed read is never taken for the file's end, a line is never read past its bound) and quoting
# the file's text with its control characters escaped.
# needs: (nothing beyond the build)
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
replay="${PULSEWAKE_BUILD_DIR:-build}/pulsewake-replay"
recording=tests/data/cycle.replay
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

out=$("$replay" "$recording"); status=$?
echo "$out"
[ $status -eq 0 ] || pw_fail "the stored recording did not replay to its checksum (exit $status)"
grep -q "mission cleared" <<<"$out" || pw_fail "no cleared mission reported"
grep -q "mission failed" <<<"$out" || pw_fail "no failed mission reported"

# Started one millisecond later: another seed, so other pulses and another run.
awk '$1 == "clock" { $2 = $2 + 1 } { print }' "$recording" >"$tmp/changed.replay"
cmp -s "$recording" "$tmp/changed.replay" && pw_fail "could not change the recording"
"$replay" "$tmp/changed.replay" >"$tmp/out" ; status=$?
[ $status -eq 1 ] || { cat "$tmp/out"; pw_fail "a changed recording gave exit $status, not 1"; }
grep -q DIFFERS "$tmp/out" || pw_fail "a changed recording was not reported as different"

"$replay" "$tmp/missing.replay" 2>"$tmp/err"; status=$?
[ $status -eq 2 ] || pw_fail "a missing file gave exit $status, not 2"
grep -q "cannot open" "$tmp/err" || pw_fail "no reason given for a missing file"
# Pass counts: each and in all at most 1080000 (10 hours); nothing is sized or played by more.
n=0
while IFS='|' read -r runs why; do
    n=$((n + 1))
    { printf 'pulsewake-replay 1\nclock 5\n'; printf '%s\n' $runs | paste -d' ' - - - -; } >"$tmp/bad$n.replay"
    "$replay" "$tmp/bad$n.replay" >"$tmp/out" 2>"$tmp/err"; status=$?
    [ $status -eq 2 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "runs '$runs' gave exit $status, not 2"; }
    grep -q "bad$n.replay:[0-9]*: $why" "$tmp/err" || { cat "$tmp/err"; pw_fail "runs '$runs': no \"$why\" message"; }
    [ -s "$tmp/out" ] && pw_fail "runs '$runs' printed a result: $(cat "$tmp/out")"
    echo "rejected ($why): $runs"
done <<'CASES'
2000000000 0 1 1 2000000000 0 1 1|more than 1080000 passes in all
2000000000 0 1 1|more than 1080000 passes in all
1080001 0 1 1|more than 1080000 passes in all
9223372036854775807 0 1 1|more than 1080000 passes in all
99999999999999999999 0 1 1|bad pass line
-2000000000 0 1 1|bad pass line
0 0 1 1|bad pass line
CASES

# Values no recording holds are the file's fault (exit 2 and the line), never a run that "DIFFERS".
mission='1 1 320 240\n1 0 320 240\n1 1 320 240\n1 0 320 22\n1 1 320 22\n1 0 320 22\n88 0 320 240\n'
while IFS='|' read -r clock tail why; do
    n=$((n + 1))
    printf "pulsewake-replay 1\nclock %s\n$mission$tail" "$clock" >"$tmp/bad$n.replay"
    "$replay" "$tmp/bad$n.replay" >"$tmp/out" 2>"$tmp/err"; status=$?
    [ $status -eq 2 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "'$tail' gave exit $status, not 2"; }
    grep -qF "bad$n.replay:$why" "$tmp/err" || { cat "$tmp/err"; pw_fail "'$tail': no \"$why\" message"; }
    [ -s "$tmp/out" ] && pw_fail "'$tail' printed a result: $(cat "$tmp/out")"
    echo "rejected: $(cat "$tmp/err")"
done <<'CASES'
0|1 1 620 240\n40 0 620 240\n1 1 2147483647 240\n|12: cursor beyond 1000000 px in line "1 1 2147483647 240"
0|1 1 -2147483648 240\n|10: cursor beyond 1000000 px in line "1 1 -2147483648 240"
0|1 1 320 -2147483648\n|10: cursor beyond 1000000 px in line "1 1 320 -2147483648"
-1||2: negative clock in line "clock -1"
0|checksum 3f367472090d965\n|10: bad checksum line "checksum 3f367472090d965"
0|checksum -1\n|10: bad checksum line "checksum -1"
0|checksum 0x12\n|10: bad checksum line "checksum 0x12"
0|checksum 0003f367472090d965\n|10: bad checksum line "checksum 0003f367472090d965"
CASES

# A read that fails is not the file's end: a folder opens, but reading it fails.
"$replay" "$tmp" >"$tmp/out" 2>"$tmp/err"; status=$?
[ $status -eq 2 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "a folder given as the recording gave exit $status, not 2"; }
grep -qF "$tmp:1: cannot read the file" "$tmp/err" || { cat "$tmp/err"; pw_fail "no read error named for a folder"; }
[ -s "$tmp/out" ] && pw_fail "a folder printed a result: $(cat "$tmp/out")"
echo "rejected: $(cat "$tmp/err")"

# Lines are short: a longer one is refused at its number, not read whole (a line of hundreds of MB
# would otherwise fail to fit in memory and end the reading as if the file had ended). 1024
# characters and a CR still pass.
long=$(head -c 1023 /dev/zero | tr '\0' x)
{ head -2 "$recording"; echo "#${long}x"; tail -n +3 "$recording"; } >"$tmp/long.replay"
"$replay" "$tmp/long.replay" >"$tmp/out" 2>"$tmp/err"; status=$?
[ $status -eq 2 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "a line of 1025 characters gave exit $status, not 2"; }
grep -qF "long.replay:3: line longer than 1024 characters" "$tmp/err" || { cat "$tmp/err"; pw_fail "no long line named"; }
[ -s "$tmp/out" ] && pw_fail "a long line printed a result: $(cat "$tmp/out")"
echo "rejected: $(cat "$tmp/err")"
{ head -2 "$recording"; printf '#%s\r\n' "$long"; tail -n +3 "$recording"; } >"$tmp/longest.replay"
"$replay" "$tmp/longest.replay" >"$tmp/out" 2>"$tmp/err"; status=$?
[ $status -eq 0 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "a line of 1024 characters and a CR gave exit $status, not 0"; }
[ "$(cat "$tmp/out")" = "$out" ] || { diff <(echo "$out") "$tmp/out"; pw_fail "a line of 1024 characters changed the run"; }

# Nothing from the file or its name reaches the terminal as a control character: quoted escaped.
esc=$(printf '\033')
printf 'pulsewake-replay 1\nclock 5\n1 0 %s[31m 5\n' "$esc" >"$tmp/control.replay"
printf 'pulsewake-replay 1\nclock 5\nchecksum %s]0;x\a\n' "$esc" >"$tmp/control2.replay"
for given in "$tmp/control.replay|3: bad pass line \"1 0 \x1b[31m 5\"" \
             "$tmp/control2.replay|3: bad checksum line \"checksum \x1b]0;x\x07\"" \
             "$tmp/name${esc}[2J.replay|cannot open $tmp/name\x1b[2J.replay"; do
    "$replay" "${given%%|*}" >"$tmp/out" 2>"$tmp/err"; status=$?
    [ $status -eq 2 ] || { cat -v "$tmp/out" "$tmp/err"; pw_fail "'${given#*|}' gave exit $status, not 2"; }
    grep -qF "${given#*|}" "$tmp/err" || { cat -v "$tmp/err"; pw_fail "no escaped '${given#*|}'"; }
    LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$tmp/err") && { cat -v "$tmp/err"; pw_fail "a control character reached the message"; }
    echo "rejected: $(cat "$tmp/err")"
done

# The stored recording with CR LF line endings: the same run, to the same checksum, printed alike.
sed 's/$/\r/' "$recording" >"$tmp/crlf.replay"
cmp -s "$recording" "$tmp/crlf.replay" && pw_fail "could not rewrite the recording with CR LF"
"$replay" "$tmp/crlf.replay" >"$tmp/out" 2>"$tmp/err"; status=$?
[ $status -eq 0 ] || { cat "$tmp/out" "$tmp/err"; pw_fail "the recording with CR LF endings gave exit $status, not 0"; }
[ "$(cat "$tmp/out")" = "$out" ] || { diff <(echo "$out") "$tmp/out"; pw_fail "the recording with CR LF endings replayed differently"; }
echo "CR LF endings: the same run and checksum"
echo "replay tool: ok"
