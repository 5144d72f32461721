# shellcheck shell=bash
# needs: wine wine64 unzip (and what tests/lib/e2e.sh needs)
#
# Helpers for the tests that run the Windows build under Debian's Wine on Xvfb, on top of
# tests/lib/e2e.sh (sourced here unless it already is). Source from the repository root:
#
#   wine_begin [COMMAND[:PACKAGE]...]  # what a test of the zip does first (below), or skip
#   wine_need_zip             # the zip from tools/build-windows.sh, or skip
#   wine_prefix               # a fresh Wine prefix in the scratch folder, booted with no display
#   wine_unpack DIR           # the zip unpacked into DIR (Pulsewake/ inside)
#   ... xvfb_start; e2e_start_game DIR env SDL_AUDIODRIVER=dummy wine EXE ARGS...
#             (wine ends with the Windows program's own exit status)
#   wine_new_display [--wm]   # ends the prefix's Wine processes and the X server; a new one
#
# Skips exit 77; under CI=true (every tool installed) a skip is a failure.

if ! declare -F e2e_init >/dev/null; then
    # shellcheck source=tests/lib/e2e.sh
    source "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"
fi

WINE_VERSION=$(sed -n 's/^project(pulsewake VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
WINE_ZIP=$PWD/dist/Pulsewake-$WINE_VERSION-windows-x64.zip
WINE_BUILD=${PULSEWAKE_WINDOWS_BUILD_DIR:-$PWD/build-windows}


wine_need_tools() {
    command -v wine >/dev/null || pw_skip "wine is not installed (Debian packages wine, wine64)"
    [ -x /usr/lib/wine/wine64 ] || pw_skip "64-bit Wine is not installed (Debian package wine64)"
}

wine_need_zip() {
    wine_need_tools
    command -v unzip >/dev/null || pw_skip "unzip is not installed"
    [ -f "$WINE_ZIP" ] || pw_skip "$WINE_ZIP is not built (bash tools/build-windows.sh)"
}

# wine_begin [COMMAND[:PACKAGE]...]: the zip, Wine and each COMMAND there (or skip), a failure's
# last screenshot kept in the build folder, the e2e helpers ready.
wine_begin() {
    export E2E_FAILURE_DIR=${PULSEWAKE_BUILD_DIR:-build}
    wine_need_zip
    pw_need "$@"
    e2e_init
}

# A prefix of our own, so no test depends on (or changes) anyone's ~/.wine. Booted before any X
# server exists, so Wine shows no first-run dialogs; Mono and Gecko are not wanted.
wine_prefix() {
    export WINEPREFIX=$E2E_WORK/wineprefix WINEARCH=win64 WINEDEBUG=-all
    local t0=$SECONDS
    env -u DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init >"$E2E_WORK/wineboot.log" 2>&1
    env -u DISPLAY wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || pw_fail "wineboot made no prefix: $(tail -n 3 "$E2E_WORK/wineboot.log")"
    e2e_log "fresh Wine prefix in $((SECONDS - t0)) s"
}

# A fresh prefix has no Japanese font, and Windows always has one: the abort box's Japanese text
# would show as empty boxes. The game's own font (FONT, an OpenType file) stands in, linked behind
# the dialogs' fonts.
wine_japanese_font() {
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' face
    cp "$1" "$WINEPREFIX/drive_c/windows/Fonts/pulsewake-ja.otf" || pw_fail "cannot copy $1 into the prefix"
    for face in Tahoma "MS Shell Dlg" "Segoe UI"; do
        env -u DISPLAY wine reg add "$key" /v "$face" /t REG_MULTI_SZ /d 'pulsewake-ja.otf,M PLUS 1 SemiBold' /f \
            >>"$E2E_WORK/wineboot.log" 2>&1 || pw_fail "cannot link the Japanese font in the prefix"
    done
    env -u DISPLAY wineserver -w
}

# Ends the prefix's Wine processes (its wineserver, explorer, services): they belong to the X
# server they started under.
wine_stop() {
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
    return 0
}

# A new X server (with --wm: and openbox) for the next step, in place of the one running; the
# scratch folder, prefix included, stays.
wine_new_display() {
    local pid
    wine_stop
    for pid in "${XVFB_PIDS[@]}"; do xvfb_kill_tree "$pid" KILL; done
    for pid in "${XVFB_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    XVFB_PIDS=()
    xvfb_start "$@"
}

wine_cleanup() {
    wine_stop
    xvfb_cleanup
}
trap wine_cleanup EXIT

wine_unpack() {
    mkdir -p "$1" && unzip -q "$WINE_ZIP" -d "$1" || pw_fail "cannot unpack $WINE_ZIP into $1"
    [ -f "$1/Pulsewake/Pulsewake.exe" ] || pw_fail "the zip has no Pulsewake/Pulsewake.exe"
}
