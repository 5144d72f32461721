#!/usr/bin/env bash
# Builds the Windows release from this Debian machine: installs Debian's MinGW-w64 cross compilers,
# builds the SDL family for 64-bit Windows from Debian's source packages (tools/deps, cached under
# ~/.cache/pulsewake-deps), cross-compiles the game in build-windows/, and leaves
#   dist/windows/Pulsewake/                      Pulsewake.exe (static: no DLL), data/, README.txt,
#                                                licenses/
#   dist/Pulsewake-<version>-windows-x64.zip     that folder, zipped
# The version is pw_version's (tools/lib/env.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh windows
. tools/lib/env.sh

prefix=$(bash tools/deps/sdl-family.sh windows | tail -n 1)
[ -d "$prefix/lib/cmake/SDL2" ] || { echo "tools/deps/sdl-family.sh gave no usable prefix ($prefix)" >&2; exit 1; }

# The windows preset: build-windows/, the toolchain the SDL family was built with (MinGW-w64's
# -posix compilers), Release, the family found in the prefix through its own CMake configs.
build=build-windows
cmake --preset windows -DPULSEWAKE_DEPS_PREFIX="$prefix" >/dev/null
# The command-line checker, the replay and the agreement program are for the tests
# (tests/windows/command_line.sh, agreement.sh); they are not shipped.
nice -n 5 cmake --build --preset windows -j"$(nproc)" --target pulsewake pulsewake-cmdline-check \
    pulsewake-replay pulsewake-agree

version=$(pw_version)
folder=dist/windows/Pulsewake
zip=dist/Pulsewake-$version-windows-x64.zip
rm -rf "$folder" "$zip"
cmake --install "$build" --prefix "$PWD/$folder" --strip >/dev/null
(cd dist/windows && zip -qrX9 "../$(basename "$zip")" Pulsewake)
echo "$zip ($(du -k "$zip" | cut -f1) KiB)"
