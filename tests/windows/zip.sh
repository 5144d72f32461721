#!/usr/bin/env bash
# needs: wine wine64 unzip xvfb xdotool imagemagick x11-utils python3-xlib python3-pil openbox
#
# The Windows release (dist/Pulsewake-<version>-windows-x64.zip from tools/build-windows.sh) under
# Debian's Wine on Xvfb, in a Wine prefix made here, unpacked into a folder whose path has blanks:
#  1. Pulsewake.exe, started in its folder, shows a 640x480 window titled "Pulsewake", the logo,
#     then the title; a click brings the difficulty selection; closing the window (as a window
#     manager's close button does) ends it with status 0;
#  2. started with "full" (the path quoted, as it has blanks) under a window manager, it covers
#     the screen, and closes with status 0;
#  3. started in a folder without data/, it shows the "Process Abort!" box; dismissing it ends the
#     program with status 1.
# PULSEWAKE_SHOTS_DIR, when set, receives screenshots of the window, the title and the box.
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/wine.sh
source tests/lib/wine.sh
# shellcheck disable=SC2119  # nothing needed beyond the zip and Wine
wine_begin

shots=${PULSEWAKE_SHOTS_DIR:-}
keep_shot() {  # keep_shot NAME: the last screenshot as NAME.png in PULSEWAKE_SHOTS_DIR
    [ -n "$shots" ] && mkdir -p "$shots" && e2e_save_png "$shots/$1.png"
    return 0
}

e2e_step "prefix"
wine_prefix
here="$E2E_WORK/Program Files (x86)/My Games"
wine_unpack "$here"
game_dir="$here/Pulsewake"
exe="$game_dir/Pulsewake.exe"
e2e_log "unpacked into \"$here\""
wine_japanese_font "$game_dir/data/smart_font.otf"

# --- 0. What was shipped ---------------------------------------------------------------------------
e2e_step "the folder and the exe"
for f in README.txt data/logo.png data/smart_font.otf data/bgm/title.mp3 licenses/Pulsewake-MIT.txt \
    licenses/M+FONTS-OFL.txt; do
    [ -f "$game_dir/$f" ] || pw_fail "the zip has no Pulsewake/$f"
done
diff -r data "$game_dir/data" >/dev/null || pw_fail "the zip's data/ differs from data/"
for licence in SDL2 SDL2_image SDL2_mixer SDL2_ttf freetype; do
    ls "$game_dir/licenses/" | grep -qix "$licence" || pw_fail "no licence folder for $licence in licenses/"
done
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    x86_64-w64-mingw32-objdump -p "$exe" >"$E2E_WORK/pe.txt" || pw_fail "objdump cannot read the exe"
    grep -q 'Subsystem.*(Windows GUI)' "$E2E_WORK/pe.txt" || pw_fail "Pulsewake.exe is not a GUI program"
    # Only DLLs every Windows has: nothing from MinGW or SDL has to ship beside it.
    dlls=$(sed -n 's/^\s*DLL Name: //p' "$E2E_WORK/pe.txt" | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    for dll in $dlls; do
        case $dll in
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
            version.dll | advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll | api-ms-win-* | \
            dinput8.dll | comctl32.dll | dxguid.dll | uuid.dll | cfgmgr32.dll | hid.dll | ntdll.dll | \
            shlwapi.dll) ;;
        *) pw_fail "Pulsewake.exe needs $dll, which Windows does not have" ;;
        esac
    done
    e2e_log "GUI program; imports $dlls"
    x86_64-w64-mingw32-windres -i "$exe" -O rc -o "$E2E_WORK/resources.rc" 2>/dev/null ||
        pw_fail "no resources in the exe"
    grep -q 'RT_GROUP_ICON' "$E2E_WORK/resources.rc" || pw_fail "the exe has no icon"
    grep -q 'RT_MANIFEST' "$E2E_WORK/resources.rc" || pw_fail "the exe has no manifest"
    version_dots=$(echo "$WINE_VERSION" | awk -F. '{ printf "%d, %d, %d, %d", $1, $2, $3, $4 }')
    grep -q "FILEVERSION $version_dots" "$E2E_WORK/resources.rc" ||
        pw_fail "the exe's version resource is not $WINE_VERSION ($version_dots)"
    e2e_log "icon and version $WINE_VERSION in the exe's resources"
else
    pw_fail "x86_64-w64-mingw32-objdump is not installed (Debian package mingw-w64)"
fi

# --- 1. Window, logo, title, selection, close ------------------------------------------------------
e2e_step "window"
xvfb_start
e2e_start_game "$game_dir" env SDL_AUDIODRIVER=dummy wine "$exe"
e2e_find_window 60
e2e_log "window $E2E_WINDOW, 640x480, titled Pulsewake"

e2e_step "logo"
LOGO="270 190 100 100"
# Faded in: the trace and the ring bright green, not just lit.
logo_shown() { [ "$(e2e_count "$LOGO" 'g > 150')" -gt 200 ]; }
e2e_wait_for "the logo" 20 logo_shown
keep_shot window

e2e_step "title"
e2e_wait_for "the title (green name over the grid)" 30 e2e_title_shown
sleep 1
e2e_shot title
keep_shot title

e2e_step "a click brings the selection"
e2e_move 600 300
e2e_press
e2e_move 20 470
e2e_wait_for "the five white labels of the selection" 10 e2e_select_shown
keep_shot select

e2e_step "close"
e2e_close_ends 20
e2e_log "closed with status 0"

# --- 2. Full screen ------------------------------------------------------------------------------
e2e_step "full screen"
wine_new_display --wm
e2e_start_game "$game_dir" env SDL_AUDIODRIVER=dummy wine "$exe" full
E2E_WINDOW=$(xvfb_wait_window Pulsewake 60) || pw_fail "no window titled Pulsewake"
for ((i = 0; i < 50; i++)); do
    size=$(xvfb_window_size "$E2E_WINDOW")
    [ "$size" = 1024x768 ] && break
    sleep 0.2
done
[ "$size" = 1024x768 ] || pw_fail "the full-screen window is $size, not the screen's 1024x768"
e2e_log "full screen covers 1024x768"
e2e_close_ends 20 "closing full screen"

# --- 3. No data: the abort box -------------------------------------------------------------------
e2e_step "no data"
wine_new_display
bare="$E2E_WORK/no data here"
mkdir -p "$bare" && cp "$exe" "$bare/"
e2e_start_game "$bare" env SDL_AUDIODRIVER=dummy wine "$bare/Pulsewake.exe"
box=$(xvfb_wait_box "Process Abort!" 60) || pw_fail "no \"Process Abort!\" box"
e2e_log "box $box"
if [ -n "$shots" ]; then
    mkdir -p "$shots" && timeout 10 import -window "$box" "png:$shots/abort.png" 2>/dev/null
fi
for ((try = 0; try < 10; try++)); do
    xdotool key --window "$box" Return 2>/dev/null
    xvfb_wait_exit "$E2E_GAME_PID" 2 --keep
    status=$?
    ((status != 124)) && break
done
E2E_GAME_PID=
((status != 124)) || pw_fail "the box could not be dismissed"
((status == 1)) || pw_fail "after the box the program ended with status $status, not 1"
e2e_log "box dismissed, status 1"
echo "PASS: window, logo, title, selection and close; full screen; the abort box and status 1"
