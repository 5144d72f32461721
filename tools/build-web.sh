#!/usr/bin/env bash
# Builds the browser version: a static site in dist/web/ (index.html at its root) that any static
# web server can serve from any path. Installs Debian's emscripten when missing, builds SDL2 and
# its family for WebAssembly once (cached under ~/.cache/pulsewake-deps), then the game.
#
#   bash tools/build-web.sh            # then: python3 -m http.server -d dist/web
#
# The build folder is the web preset's, build-web/; it also holds the headless replay for Node
# (pulsewake-replay.js) that the tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh web
# This machine's node may not search Debian's module folder, where emcc's link step finds acorn.
. tools/lib/env.sh
pw_node_path

# PULSEWAKE_WEB_SDL_PREFIX names a prefix already built by that script, to skip asking it.
prefix=${PULSEWAKE_WEB_SDL_PREFIX:-$(bash tools/deps/sdl-family.sh web | tail -1)}
[ -f "$prefix/.complete" ] || { echo "build-web: no SDL2 for WebAssembly in '$prefix'" >&2; exit 1; }

build=build-web
mkdir -p "$build"
nice -n 5 cmake --preset web -DPULSEWAKE_DEPS_PREFIX="$prefix" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
nice -n 5 cmake --build --preset web -j"$(nproc)"

# The site is installed beside dist/web and swapped in whole, so a failed build never leaves a
# half-written one.
out=dist/web
mkdir -p dist
stage=$(mktemp -d dist/.web.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >"$build/install.log" || { cat "$build/install.log" >&2; exit 1; }
chmod -R a+rX "$stage"
rm -rf "$out"
mv "$stage" "$out"
trap - EXIT

# A game portal takes the site as one zip, index.html at its root (without the install's own list of
# what it wrote).
version=$(pw_version)
zip_file=dist/Pulsewake-$version-web.zip
rm -f "$zip_file"
(cd "$out" && zip -q -r -X "../$(basename "$zip_file")" . -x .pulsewake-site-files)
echo "build-web: $out ($(du -sh "$out" | cut -f1)) and $zip_file: open it through a web server, e.g." \
  "python3 -m http.server -d $out"
