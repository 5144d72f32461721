#!/usr/bin/env bash
# shellcheck disable=SC2034  # the groups are read through a name reference
# The one place that names the Debian packages Pulsewake needs, in groups:
#   play      build and play the game (tools/play.sh, tools/build-deb.sh's build)
#   unit      play, the GoogleTest suites and the style check (labels unit, sdl, sanitize, style)
#   system    unit, and the real binary under Xvfb (label system, tools/take-screenshots.sh)
#   browsers  the browsers and drivers the page's tests use (label web), and npm's Lighthouse
#   web       the WebAssembly build (tools/build-web.sh)
#   windows   the Windows build (tools/build-windows.sh) and Wine (label windows)
#   deb       the Debian package (tools/build-deb.sh)
#   bench     the benchmarks (bench/run.sh)
#   data      the generators of data/ (tools/regenerate-data.sh)
# Which groups each test label needs is in tests/labels.md (tools/test.sh reads it).
# Any number of groups: `bash tools/install-deps.sh unit web`. Only what is missing is installed,
# so a prepared machine pays nothing.
set -euo pipefail

play=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev)
# python3 writes the test run's summary.
# fonts-mplus: the full face the shipped font subset is compared with.
# clang-format keeps the sources in the house style (label style).
unit=("${play[@]}" libgtest-dev python3 fonts-mplus clang-format)
# gdb reads the real game's random seed where it is set. python3-pil reads and writes the tests'
# screenshots (the real game's and the browsers').
system=("${unit[@]}" xvfb xauth xdotool imagemagick x11-utils python3-xlib python3-pil openbox
  desktop-file-utils sox libsox-fmt-mp3 strace valgrind gdb git)
browsers=(chromium python3-websocket firefox-esr pulseaudio webkit2gtk-driver)
# librsvg2-bin draws the home-screen icon at install time.
web=(emscripten cmake make zip librsvg2-bin)
windows=(mingw-w64 wine wine64 zip unzip imagemagick librsvg2-bin)
deb=(dpkg-dev lintian)
bench=("${play[@]}" xvfb xauth xdotool python3 valgrind)
data=(g++ cmake lame zlib1g-dev fonts-mplus python3-fonttools)

[ $# -gt 0 ] || set -- play
wanted=()
for group in "$@"; do
  case "$group" in
    build) group=play ;;  # its old name
    play|unit|system|browsers|web|windows|deb|bench|data) ;;
    *) echo "install-deps: no group '$group' (play unit system browsers web windows deb bench data)" >&2
       exit 2 ;;
  esac
  declare -n list=$group
  wanted+=("${list[@]}")
  unset -n list
done

# shellcheck source=tools/lib/env.sh
. "$(dirname "$0")/lib/env.sh"
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
pw_need_packages "${wanted[@]}"

# The page's Lighthouse audit (tests/web/web_lighthouse.py) runs npm's Lighthouse, pinned (later
# versions want a newer Node than Debian's), kept outside the checkout and fetched from npm's
# registry only when that version is not there. Without it that test skips, so a machine offline
# still runs the rest.
if [[ " $* " == *" browsers "* ]]; then
  lighthouse=${PULSEWAKE_LIGHTHOUSE:-$HOME/.cache/pulsewake-npm/lighthouse}
  lighthouse_version=12.2.3
  command -v node >/dev/null || pw_need_packages nodejs
  if [ "$(node -p "require('$lighthouse/node_modules/lighthouse/package.json').version" 2>/dev/null)" \
       != "$lighthouse_version" ]; then
    # A node from elsewhere brings its own npm; Debian's is the package.
    command -v npm >/dev/null || pw_need_packages npm
    echo "Installing: lighthouse@$lighthouse_version (npm) in $lighthouse" >&2
    mkdir -p "$lighthouse"
    npm install --prefix "$lighthouse" --save-exact --no-audit --no-fund "lighthouse@$lighthouse_version" >&2 ||
      echo "install-deps: npm could not install lighthouse@$lighthouse_version: web.lighthouse will skip" >&2
  fi
fi
