#!/usr/bin/env bash
# needs: cmake xvfb xdotool imagemagick x11-utils python3 python3-xlib python3-pil (desktop-file-utils: optional)
#
# `cmake --install` into a temporary prefix (with a space in its path, as a home folder may have):
# the launcher, the game and every data file land where they should, the desktop entry is valid
# and names the installed launcher, and the icon is where desktops look for it. Then the game is
# started from /tmp through the command its desktop entry runs, under Xvfb: it must run in its
# installed data folder, reach the title (the green name at the top left over the grid), and exit
# with status 0 when its window is closed.
#
# Run from the repository root with PULSEWAKE_BUILD_DIR=the build folder (the game built there).
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/e2e.sh
source tests/lib/e2e.sh

BUILD=${PULSEWAKE_BUILD_DIR:-build}
export E2E_FAILURE_DIR=$BUILD
e2e_init
pw_need cmake

# --- Install -------------------------------------------------------------------------------------
e2e_step "install"
[ -f "$BUILD/cmake_install.cmake" ] || pw_fail "$BUILD is not a configured build folder"
prefix="$E2E_WORK/install root"
cmake --install "$BUILD" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    pw_fail "cmake --install failed: $(tail -n 5 "$E2E_WORK/install.log")"
e2e_log "installed into $prefix"

launcher="$prefix/bin/pulsewake"
[ -x "$launcher" ] || pw_fail "no executable launcher at bin/pulsewake"
sh -n "$launcher" || pw_fail "the launcher is not a valid shell script"
[ -x "$prefix/libexec/pulsewake/pulsewake" ] || pw_fail "no game binary under libexec/pulsewake"
datadir="$prefix/share/pulsewake"
[ -d "$datadir/data" ] || pw_fail "no data folder at share/pulsewake/data"
diff -r data "$datadir/data" >"$E2E_WORK/data.diff" 2>&1 ||
    pw_fail "the installed data differ from data/: $(head -n 5 "$E2E_WORK/data.diff")"
e2e_log "launcher, game and data in place"

# --- Desktop entry and icon -----------------------------------------------------------------------
e2e_step "desktop entry"
entry="$prefix/share/applications/pulsewake.desktop"
[ -f "$entry" ] || pw_fail "no desktop entry at share/applications/pulsewake.desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" >"$E2E_WORK/validate.log" 2>&1 ||
        pw_fail "desktop-file-validate: $(head -n 5 "$E2E_WORK/validate.log")"
else
    e2e_log "desktop-file-validate is not installed (desktop-file-utils): checking the keys only"
fi
head -n 1 "$entry" | grep -qx '\[Desktop Entry\]' || pw_fail "the desktop entry does not start with its group"
grep -qx 'Type=Application' "$entry" || pw_fail "the desktop entry is not an application"
grep -qx 'Name=Pulsewake' "$entry" || pw_fail "the desktop entry is not named Pulsewake"
grep -q '^Categories=.*Game;' "$entry" || pw_fail "the desktop entry is not in the Game category"
command=$(e2e_py desktop-exec "$entry") || pw_fail "cannot read the desktop entry's Exec line"
[ "$command" -ef "$launcher" ] ||
    pw_fail "the desktop entry runs \"$command\", not the installed launcher"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = pulsewake ] || pw_fail "the desktop entry's icon is \"$icon\", not the theme name pulsewake"
svg="$prefix/share/icons/hicolor/scalable/apps/pulsewake.svg"
png="$prefix/share/pixmaps/pulsewake.png"
[ -f "$svg" ] || pw_fail "no icon in the hicolor theme (share/icons/hicolor/scalable/apps)"
"$E2E_PY" -c 'import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
    "$svg" || pw_fail "the theme icon is not an SVG picture"
[ "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    pw_fail "no PNG icon at share/pixmaps/pulsewake.png"
e2e_log "desktop entry valid, runs the launcher; icons in hicolor and pixmaps"

# --- Start from elsewhere ------------------------------------------------------------------------
e2e_step "start from /tmp"
# shellcheck disable=SC2119  # no window manager: the game must run without one
xvfb_start
# /tmp has no data folder: only the launcher's move to the installed data can make this work.
e2e_start_game /tmp env SDL_AUDIODRIVER=dummy "$command"
e2e_find_window 30
e2e_log "game window $E2E_WINDOW"
cwd=$(readlink "/proc/$E2E_GAME_PID/cwd")
[ "$cwd" -ef "$datadir" ] || pw_fail "the game runs in \"$cwd\", not in its installed data folder"

e2e_step "title"
is_title() {
    local c
    read -r -a c <<<"$(e2e_count "0 0 130 30" "$E2E_GREEN" \
        "0 80 640 1" "$E2E_GRIDLINE" \
        "0 120 640 1" "$E2E_GRIDLINE")"
    # The name, a major grid line at y 80 and only the crossing lines at y 120.
    [ "${c[0]}" -gt 30 ] && [ "${c[1]}" -gt 300 ] && [ "${c[2]}" -lt 40 ]
}
e2e_wait_for "the title (green name at the top left over the grid)" 30 is_title
e2e_log "title with its name and the grid"

e2e_step "close"
e2e_close_window
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || pw_fail "the game exited with status $E2E_STATUS"
e2e_log "closed, exit status 0"
echo "PASS: installed, valid desktop entry and icons, started from /tmp to the title, closed cleanly"
