#!/usr/bin/env bash
# needs: dpkg lintian xvfb xdotool imagemagick x11-utils python3-xlib python3-pil; root (dpkg -i)
#
# The Debian package from tools/build-deb.sh (dist/pulsewake_<version>_<arch>.deb):
#  1. lintian reports no error;
#  2. dpkg -i installs it: the launcher /usr/games/pulsewake, the data, the desktop entry, the
#     manual page and the machine-readable copyright file are where they belong;
#  3. `pulsewake` found on PATH (with /usr/games, as a user's PATH has it) starts the game from
#     another folder, under Xvfb: a 640x480 window, the logo, then the title; closing the window
#     ends it with status 0;
#  4. dpkg -r removes every file the package's list (dpkg -L) named, and its own folders.
# Skips (exit 77) when the package has not been built or this is not root; under CI=true a skip
# is a failure.
set -u
cd "$(dirname "$0")/../.." || exit 1

# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh

version=$(sed -n 's/^project(pulsewake VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture 2>/dev/null) || pw_skip "dpkg is not here"
deb=$PWD/dist/pulsewake_${version}_${arch}.deb
[ -f "$deb" ] || pw_skip "$deb is not built (bash tools/build-deb.sh)"
[ "$(id -u)" -eq 0 ] || pw_skip "dpkg -i needs root"
pw_need lintian

# shellcheck source=tests/lib/e2e.sh
source tests/lib/e2e.sh
export E2E_FAILURE_DIR=${PULSEWAKE_BUILD_DIR:-build}
e2e_init

installed() { dpkg-query -W -f='${db:Status-Abbrev}' pulsewake 2>/dev/null | grep -q '^ii'; }

# dpkg takes its lock at once or fails; another apt run on the machine may hold it for a while.
dpkg_locked() {
    local try log=$E2E_WORK/dpkg.log
    for ((try = 0; try < 120; try++)); do
        if dpkg "$@" >"$log" 2>&1; then return 0; fi
        grep -q 'lock' "$log" || { cat "$log"; return 1; }
        sleep 5
    done
    cat "$log"
    return 1
}

our_install=0
remove_on_exit() {
    if ((our_install)) && installed; then dpkg_locked -r pulsewake >/dev/null; fi
    xvfb_cleanup
}
trap remove_on_exit EXIT

# --- 1. lintian ----------------------------------------------------------------------------------
e2e_step "lintian"
lintian --fail-on error "$deb" >"$E2E_WORK/lintian.log" 2>&1
status=$?
grep -v 'root privileges' "$E2E_WORK/lintian.log" | sed 's/^/  /'
((status == 0)) || pw_fail "lintian reports errors (status $status)"
e2e_log "lintian: no error ($(grep -c '^[EWI]:' "$E2E_WORK/lintian.log") tags in all)"

# --- 2. Install ----------------------------------------------------------------------------------
e2e_step "dpkg -i"
if installed; then
    e2e_log "pulsewake was installed before this test: removing it first"
    dpkg_locked -r pulsewake || pw_fail "cannot remove the pulsewake installed before"
fi
our_install=1
dpkg_locked -i "$deb" || pw_fail "dpkg -i failed"
installed || pw_fail "dpkg -i ran but the package is not installed"
dpkg -L pulsewake >"$E2E_WORK/files" || pw_fail "dpkg -L pulsewake failed"
e2e_log "installed: $(wc -l <"$E2E_WORK/files") paths"

for f in /usr/games/pulsewake /usr/share/games/pulsewake/data/logo.png \
    /usr/share/games/pulsewake/data/smart_font.otf /usr/share/applications/pulsewake.desktop \
    /usr/share/icons/hicolor/scalable/apps/pulsewake.svg /usr/share/man/man6/pulsewake.6.gz \
    /usr/share/doc/pulsewake/copyright /usr/share/doc/pulsewake/changelog.gz; do
    grep -qx "$f" "$E2E_WORK/files" || pw_fail "the package does not list $f"
    [ -e "$f" ] || pw_fail "$f is missing after dpkg -i"
done
[ -x /usr/games/pulsewake ] || pw_fail "/usr/games/pulsewake is not executable"
diff -r -x LICENSE-font.txt -x CREDITS.md data /usr/share/games/pulsewake/data >"$E2E_WORK/data.diff" 2>&1 ||
    pw_fail "the installed data differ from data/: $(head -n 3 "$E2E_WORK/data.diff")"
head -n 1 /usr/share/doc/pulsewake/copyright |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    pw_fail "the copyright file is not in the machine-readable format"
grep -q '^Files: data/smart_font.otf' /usr/share/doc/pulsewake/copyright ||
    pw_fail "the copyright file does not cover the font"
zcat /usr/share/man/man6/pulsewake.6.gz | grep -q '^\.TH PULSEWAKE 6' || pw_fail "no manual page in section 6"
desktop-file-validate /usr/share/applications/pulsewake.desktop ||
    pw_fail "the desktop entry is not valid"
grep -qx 'Exec=/usr/games/pulsewake' /usr/share/applications/pulsewake.desktop ||
    pw_fail "the desktop entry does not run /usr/games/pulsewake"
e2e_log "launcher, data, desktop entry, icon, manual page and copyright in place"

# --- 3. Play -------------------------------------------------------------------------------------
e2e_step "pulsewake from PATH"
export PATH="$PATH:/usr/games"
found=$(command -v pulsewake) || pw_fail "pulsewake is not on PATH (with /usr/games)"
[ "$found" = /usr/games/pulsewake ] || pw_fail "pulsewake on PATH is $found, not /usr/games/pulsewake"
xvfb_start
e2e_start_game "$E2E_WORK" env SDL_AUDIODRIVER=dummy pulsewake
e2e_find_window 30
LOGO="270 190 100 100"
# Faded in: the trace and the ring bright green, not just lit.
logo_shown() { [ "$(e2e_count "$LOGO" 'g > 150')" -gt 200 ]; }
e2e_wait_for "the logo" 20 logo_shown
e2e_log "the logo is up"
title_shown() {
    local c
    read -r -a c <<<"$(e2e_count "0 0 130 30" "$E2E_GREEN" "0 80 640 1" "$E2E_GRIDLINE")"
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 300 ]
}
e2e_wait_for "the title (green name over the grid)" 30 title_shown
e2e_log "the title is up"
e2e_close_window
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || pw_fail "closing the window ended the game with status $E2E_STATUS"
e2e_log "closed with status 0"

# --- 4. Remove -----------------------------------------------------------------------------------
e2e_step "dpkg -r"
dpkg_locked -r pulsewake || pw_fail "dpkg -r failed"
installed && pw_fail "the package is still installed after dpkg -r"
left=()
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # Shared folders (/usr/share/man/man6, ...) stay; the game's own must go.
        case $path in *pulsewake*) left+=("$path") ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$E2E_WORK/files"
((${#left[@]} == 0)) || pw_fail "dpkg -r left ${#left[@]} paths: ${left[*]:0:5}"
e2e_log "dpkg -r removed all $(wc -l <"$E2E_WORK/files") listed paths (shared folders kept)"
echo "PASS: lintian clean of errors, installed, played from PATH to the title, removed without a trace"
