#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3 python3-xlib util-linux
#
# The real game against damaged data: each of the eleven data files missing, empty, cut to half
# its size and replaced by random bytes of the same size (44 cases), plus the data folder given
# as a plain file and the data folder unreadable. Each case runs in its own copy of data/ under
# Xvfb with the silent sound driver, and must end as a player would expect:
#   - the font: the "Process Abort!" box with the font's message (also on standard error) while the
#     window still shows "Please wait...", that is before the first pass; status 1 once dismissed;
#   - the title track, when it cannot start: the logo plays out, then the title's message, with
#     nothing of the title drawn; status 1;
#   - a picture or a mission track (or a title track that still plays, cut short): the game plays
#     on through the title and the selection into a mission of the difficulty whose track was
#     damaged (Easy for pictures), and closing the window ends it with status 0.
# No case may end by a signal, hang, or print a sanitizer report.
#
# PULSEWAKE_BIN=path/to/pulsewake (an address-sanitizer build works too: give it RB_SLOW=2 on a
# busy machine, a whole-number factor for every wait). PULSEWAKE_FAULT_JOBS
# (default 2) cases run side by side, each worker on its own X server. PULSEWAKE_FAULT_CASES=REGEX
# runs only the cases whose name matches. PULSEWAKE_FAULT_SEED changes the random bytes.
set -u
cd "$(dirname "$0")/../.." || exit 1
source tests/lib/robust.sh

pw_need Xvfb xdotool import xwininfo
rb_need_xlib
[ -f data/smart_font.otf ] || pw_skip "no data/ (run from the repository root)"
BIN=${PULSEWAKE_BIN:-build-robust/pulsewake}
[ -x "$BIN" ] || pw_fail "no game binary at $BIN (set PULSEWAKE_BIN)"
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
JOBS=${PULSEWAKE_FAULT_JOBS:-2}
ONLY=${PULSEWAKE_FAULT_CASES:-}
SEED=${PULSEWAKE_FAULT_SEED:-1}
DATA=$PWD/data
HANG_DIR=${PULSEWAKE_HANG_DIR:-/tmp/pulsewake-hangs}

work=$(mktemp -d /tmp/pulsewake-faults.XXXXXX)
chmod 755 "$work"  # the unreadable-folder case runs as another user
cleanup() {
    local f
    for f in "$work"/w*/game.pid; do
        [ -s "$f" ] && kill -9 "$(cat "$f")" 2>/dev/null
    done
    for f in "$work"/w*/; do pw_display_stop "$f"; done
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A sanitizer build checks for leaks at exit. D-Bus, which SDL opens, leaves one buffer behind on
# purpose (its shared connection lives until the process ends), and the undefined-behaviour
# checker's runtime keeps two small blocks of its own: neither is ours.
printf 'leak:libdbus-1.so\nleak:libubsan.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$work/lsan.supp:print_suppressions=0}

FONT_LOAD="フォントの読込に失敗しました。"
TITLE_MSG=$'[title]\nBGMの再生に失敗しました。'

FILES="logo.png img/grid.png img/character.png img/crosshair.png bgm/title.mp3
bgm/game_easy.mp3 bgm/game_normal.mp3 bgm/game_hard.mp3 bgm/game_extra.mp3
bgm/game_cantclear.mp3 smart_font.otf"

# The cases, one a line: name, file (or -), fault, expected outcome.
#   abort-font | abort-title | runs:D (plays into a mission of difficulty D)
{
    for f in $FILES; do
        for fault in missing empty half random; do
            case "$f:$fault" in
                smart_font.otf:*) expect=abort-font ;;
                # A file cut in half is still an MP3 whose first half plays: the title runs, shorter.
                bgm/title.mp3:half) expect=runs:0 ;;
                bgm/title.mp3:*) expect=abort-title ;;
                bgm/game_easy.mp3:*) expect=runs:0 ;;
                bgm/game_normal.mp3:*) expect=runs:1 ;;
                bgm/game_hard.mp3:*) expect=runs:2 ;;
                bgm/game_extra.mp3:*) expect=runs:3 ;;
                bgm/game_cantclear.mp3:*) expect=runs:4 ;;
                *) expect=runs:0 ;;
            esac
            echo "$f:$fault $f $fault $expect"
        done
    done
    echo "data-is-a-file - data-file abort-font"
    echo "data-unreadable - data-unreadable abort-font"
} >"$work/cases"
[ -n "$ONLY" ] && { grep -E "^[^ ]*($ONLY)" "$work/cases" >"$work/cases.only"; mv "$work/cases.only" "$work/cases"; }
[ -s "$work/cases" ] || pw_fail "no case matches '$ONLY'"

# make_data DIR FILE FAULT: DIR/data as the case wants it.
make_data() {
    local dir=$1 file=$2 fault=$3 size
    case "$fault" in
        data-file)
            printf 'not a folder\n' >"$dir/data"
            return
            ;;
    esac
    cp -r "$DATA" "$dir/data"
    local target=$dir/data/$file
    case "$fault" in
        missing) rm -f "$target" ;;
        empty) : >"$target" ;;
        half)
            size=$(stat -c %s "$target")
            truncate -s $((size / 2)) "$target"
            ;;
        random)
            size=$(stat -c %s "$target")
            "$RB_PY" -c 'import random, sys; sys.stdout.buffer.write(random.Random(sys.argv[1]).randbytes(int(sys.argv[2])))' \
                "$SEED:$file" "$size" >"$target"
            ;;
        data-unreadable) chmod 000 "$dir/data" ;;
    esac
}

# run_case WORKER NAME FILE FAULT EXPECT: runs one case on this worker's display; writes
# "observed<TAB>verdict<TAB>detail" to the result file.
run_case() {
    local wdir=$1 name=$2 file=$3 fault=$4 expect=$5
    local dir=$wdir/case
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 755 "$dir"
    make_data "$dir" "$file" "$fault"

    local -a run=()
    if [ "$fault" = data-unreadable ]; then
        if [ "$(id -u)" = 0 ]; then
            # Root reads any folder whatever its mode: run as nobody, for whom the mode counts.
            if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
                run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
            else
                printf 'skipped\tSKIP\troot ignores the mode and setpriv cannot switch to nobody\n'
                return
            fi
        fi
    fi

    (cd "$dir" && exec env -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy HOME="$dir" "${run[@]}" "$BIN" \
        >"$dir/stdout" 2>"$dir/stderr") &
    local pid=$!
    echo "$pid" >"$wdir/game.pid"
    local observed= detail= win= box= look= i

    case "$expect" in
        abort-*)
            local seenLogo=0
            for i in $(seq 200); do
                box=$(rb_box_window)
                [ -n "$box" ] && break
                kill -0 "$pid" 2>/dev/null || break
                if [ "$expect" = abort-title ] && [ "$seenLogo" = 0 ] && [ $((i % 5)) = 0 ]; then
                    win=$(xdotool search --name '^Pulsewake$' 2>/dev/null | head -n1)
                    if [ -n "$win" ] && rb_shot "$win" "$dir/shot.rgb"; then
                        [ "$(rb_look "$dir/shot.rgb" scene)" = logo ] && seenLogo=1
                    fi
                fi
                sleep 0.1
            done
            if [ -z "$box" ]; then
                observed="no box"
            else
                # What the window shows behind the box: the last frame presented.
                win=$(xdotool search --name '^Pulsewake$' 2>/dev/null | head -n1)
                look=none
                if [ -n "$win" ] && rb_shot "$win" "$dir/shot.rgb"; then look=$(rb_look "$dir/shot.rgb" scene); fi
                sleep 0.3
                rb_dismiss_box "$box"
                observed="box, window shows $look"
                [ "$expect" = abort-title ] && observed="$observed, logo seen $seenLogo"
            fi
            ;;
        runs:*)
            rb_play_to_mission "$pid" "${expect#runs:}" "$dir/shot.rgb"
            observed=$RB_PLAYED
            kill -0 "$pid" 2>/dev/null && rb_close "$RB_WINDOW" && observed="$observed>closed"
            ;;
    esac
    RB_HANG_LOG=$dir/hang.txt rb_wait_exit "$pid" $((15 * RB_SLOW))
    rm -f "$wdir/game.pid"
    observed="$observed, status $RB_STATUS"

    # The verdict.
    local want= ok=1
    case "$expect" in
        abort-font) want="box, window shows wait, status 1"; grep -qF "$FONT_LOAD" "$dir/stderr" || { ok=0; detail="stderr lacks the font message"; } ;;
        abort-title) want="box, window shows black, logo seen 1, status 1"; grep -qF "$TITLE_MSG" "$dir/stderr" || { ok=0; detail="stderr lacks the title message"; } ;;
        runs:*) want="started>title>select>mission>plays>closed, status 0" ;;
    esac
    [ "$observed" = "$want" ] || { ok=0; detail="${detail:+$detail; }wanted: $want"; }
    if rb_sanitizer_report "$dir/stderr"; then ok=0; detail="${detail:+$detail; }sanitizer report"; fi
    case "$RB_STATUS" in
        hang) ok=0 ;;
        1[3-9][0-9] | 2[0-9][0-9]) ok=0; detail="${detail:+$detail; }ended by signal $((RB_STATUS - 128))" ;;
    esac
    if [ -s "$dir/hang.txt" ]; then
        mkdir -p "$HANG_DIR"
        cp "$dir/hang.txt" "$HANG_DIR/$(echo "$name" | tr '/:' '__').txt"
        detail="${detail:+$detail; }stacks of the hung game in $HANG_DIR"
    fi
    if [ "$ok" = 0 ] && [ -s "$dir/stderr" ]; then
        detail="$detail; stderr: $(head -c 300 "$dir/stderr" | tr '\n' ' ')"
    fi
    printf '%s\t%s\t%s\n' "$observed" "$([ "$ok" = 1 ] && echo ok || echo FAIL)" "$detail"
    chmod -R u+rwx "$dir" 2>/dev/null
    rm -rf "$dir"
}

worker() {
    local w=$1 wdir=$work/w$1 n=0
    mkdir -p "$wdir"
    pw_display_start "$wdir" || { echo "$PW_DISPLAY_ERROR" >"$wdir/error"; return; }
    while read -r name file fault expect; do
        if [ $((n % JOBS)) = "$w" ]; then
            run_case "$wdir" "$name" "$file" "$fault" "$expect" >"$work/result.$n"
        fi
        n=$((n + 1))
    done <"$work/cases"
    pw_display_stop "$wdir"
}

start=$(date +%s)
for w in $(seq 0 $((JOBS - 1))); do worker "$w" & done
wait
for w in $(seq 0 $((JOBS - 1))); do
    [ -f "$work/w$w/error" ] && pw_fail "worker $w: $(cat "$work/w$w/error")"
done

# The table.
fails=0
skips=0
n=0
printf '%-30s %-12s %-4s  %s\n' case expected ok observed
while read -r name file fault expect; do
    IFS=$'\t' read -r observed verdict detail <"$work/result.$n" || { observed="no result"; verdict=FAIL; detail=; }
    printf '%-30s %-12s %-4s  %s\n' "$name" "$expect" "$verdict" "$observed"
    [ -n "$detail" ] && [ "$verdict" != ok ] && printf '%-30s   %s\n' "" "$detail"
    [ "$verdict" = FAIL ] && fails=$((fails + 1))
    [ "$verdict" = SKIP ] && skips=$((skips + 1))
    n=$((n + 1))
done <"$work/cases"
echo "$n cases, $fails failed, $skips skipped, $(($(date +%s) - start)) s"
[ "$fails" = 0 ] || exit 1
[ "$skips" = 0 ] || [ "${CI:-}" != true ] || pw_fail "$skips cases skipped under CI=true, where every case must run"
echo PASS
