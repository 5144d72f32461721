#!/usr/bin/env bash
# The page reaches the game's program through one door, web/page/game.js (window.pulsewake):
#  1. no other file of the page names the toolchain's Module, its ccall or SDL's objects (the proof
#     worker's glue, web/prove-worker.js, belongs to its own program), and neither does a web test
#     or a helper of theirs;
#  2. no file of the page is over 250 lines;
#  3. the checks catch what they are for: a copy of the page with a part that calls the game
#     directly, and one with a part too long, each fails them by name.
# needs: git
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
pw_need git
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || pw_skip "not a git checkout: no tracked files to read"

DOOR='\bModule\b|\bccall\b|\bSDL2\.|pulsewakeShown'
MAX_LINES=250

# offenders ROOT: prints each file under ROOT that breaks 1 or 2, with why; nothing when none does.
offenders() {
    local root=$1 f
    while IFS= read -r f; do
        case $f in web/page/game.js | web/prove-worker.js) continue ;; esac
        grep -nE "$DOOR" "$root/$f" | sed "s|^|$f: reaches the game past window.pulsewake: |"
    done < <(cd "$root" && find web tests/web tests/lib -type f \
                 \( -name '*.js' -o -name '*.html' -o -name '*.py' \) | sort)
    while IFS= read -r f; do
        local n
        n=$(wc -l <"$root/$f")
        [ "$n" -le "$MAX_LINES" ] || echo "$f: $n lines, over $MAX_LINES"
    done < <(cd "$root" && find web -type f \( -name '*.js' -o -name '*.html' -o -name '*.css' \) | sort)
}

# --- 1, 2. The page as it is ----------------------------------------------------------------------
found=$(offenders .)
[ -z "$found" ] || pw_fail "the page breaks its rules:
$found"
echo "ok: only web/page/game.js reaches the game's program; no page file over $MAX_LINES lines"

# --- 3. The checks fail where they should ---------------------------------------------------------
work=$(mktemp -d /tmp/pulsewake-page-door.XXXXXX)
trap 'rm -rf "$work"' EXIT
for fault in direct long; do
    mkdir "$work/$fault"
    git ls-files -z web tests/web tests/lib | tar -c --null -T - -f - | tar -x -C "$work/$fault" ||
        pw_fail "could not copy the tracked files"
    case $fault in
        direct)
            echo "window.Module._pulsewake_run_stop();" >>"$work/$fault/web/page/share.js"
            want="web/page/share.js: reaches" ;;
        long)
            yes '// padding' | head -n $((MAX_LINES + 1)) >>"$work/$fault/web/page/sound.js"
            want="web/page/sound.js: .* lines, over" ;;
    esac
    offenders "$work/$fault" | grep -q "$want" || pw_fail "a page with a $fault fault passes the checks"
done
echo "ok: a part that calls the game directly, and one too long, are each named"
echo "PASS: the page reaches the game through web/page/game.js alone, in files of $MAX_LINES lines at most"
