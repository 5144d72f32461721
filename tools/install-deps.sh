#!/usr/bin/env bash
# Installs the Debian packages Pulsewake needs: `build` to build and play, `test` to run every test.
# Only what is missing is installed, so a prepared machine pays nothing.
set -euo pipefail

build_packages=(build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev)
test_packages=(libgtest-dev xvfb xauth xdotool imagemagick x11-utils python3 python3-xlib openbox desktop-file-utils
  sox libsox-fmt-mp3 strace valgrind)
test_packages+=(gdb)  # reads the real game's random seed where it is set
# The browser build (tools/build-web.sh) and its tests in a real browser.
web_packages=(emscripten cmake make zip)
test_packages+=(chromium python3-websocket firefox-esr pulseaudio)
test_packages+=(webkit2gtk-driver)  # WebKitGTK through its WebDriver, on Xvfb

# Packaging: the .deb (tools/build-deb.sh) and the Windows zip (tools/build-windows.sh).
deb_packages=(dpkg-dev lintian)
windows_packages=(mingw-w64 wine wine64 zip unzip imagemagick librsvg2-bin)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then wanted+=("${test_packages[@]}" "${deb_packages[@]}" "${windows_packages[@]}"); fi
if [ "${1:-build}" = web ]; then wanted=("${web_packages[@]}"); fi
if [ "${1:-build}" = deb ]; then wanted+=("${deb_packages[@]}"); fi
if [ "${1:-build}" = windows ]; then wanted+=("${windows_packages[@]}"); fi

# shellcheck source=tools/lib/env.sh
. "$(dirname "$0")/lib/env.sh"
pw_need_packages "${wanted[@]}"
