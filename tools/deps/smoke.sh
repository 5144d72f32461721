#!/usr/bin/env bash
# Links tools/deps/smoke.c against a dependency prefix twice, the two ways a consumer
# would (pkg-config --static, and CMake find_package), and runs both on the game's data
# (the MP3 must decode through the linked-in libmpg123, not dr_mp3):
#   web:     emcc; run under Node (stand-in Web Audio from smoke-node-audio.js)
#   windows: MinGW-w64 -posix gcc; checks the .exe imports only system DLLs; runs it under
#            Wine (throwaway WINEPREFIX) when wine is installed
#
#   bash tools/deps/smoke.sh web|windows [PREFIX]    # PREFIX: default, built by sdl-family.sh
# Exit 0 pass, 1 fail, 77 skipped (a needed tool is missing; a failure under CI=true).
set -euo pipefail

target=${1:-}
case "$target" in web|windows) ;; *) echo "usage: $0 web|windows [PREFIX]" >&2; exit 2 ;; esac
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
prefix=${2:-$(bash "$here/sdl-family.sh" "$target" | tail -1)}
[ -f "$prefix/.complete" ] || { echo "FAIL: $prefix is not a complete prefix" >&2; exit 1; }

skip() {
  if [ "${CI:-}" = true ]; then echo "FAIL (CI, would skip): $*" >&2; exit 1; fi
  echo "SKIP: $*" >&2; exit 77
}
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-smoke.XXXXXX")
# Wine's server may still be writing to its prefix: stop it before removing the folder.
# Never fails the run: a wineserver already gone makes `-k` fail, which `set -e` would count.
trap 'if [ -d "$out/wineprefix" ]; then WINEPREFIX=$out/wineprefix wineserver -k 2>/dev/null || true; WINEPREFIX=$out/wineprefix wineserver -w 2>/dev/null || true; fi; rm -rf "$out" || true' EXIT
command -v pkg-config >/dev/null || skip "pkg-config is not installed"
command -v cmake >/dev/null || skip "cmake is not installed"
pc() { PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH='' pkg-config --static "$@" SDL2_ttf SDL2_mixer SDL2_image sdl2; }

# The same program through CMake's package configs.
cat > "$out/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(smoke C)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
add_executable(smoke "$here/smoke.c")
target_link_libraries(smoke PRIVATE SDL2_ttf::SDL2_ttf-static SDL2_mixer::SDL2_mixer-static
  SDL2_image::SDL2_image-static SDL2::SDL2main SDL2::SDL2-static)
if(WIN32)
  target_link_options(smoke PRIVATE -static -mconsole)
endif()
if(EMSCRIPTEN)
  target_link_options(smoke PRIVATE -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 "--pre-js=$here/smoke-node-audio.js")
endif()
EOF
cmake_args=(-S "$out" -B "$out/cmake-build" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix")
cmake_build() { # configure-command...
  "$@" "${cmake_args[@]}" >"$out/cmake.log" 2>&1 && cmake --build "$out/cmake-build" >>"$out/cmake.log" 2>&1 \
    || { tail -n 30 "$out/cmake.log" >&2; fail "CMake consumer build"; }
}

check() { # log: the program's output must end in its ok line
  grep -qx 'smoke: ok' "$1" || fail "smoke program did not finish ($1)"
  # MP3 through libmpg123, as on Linux: dr_mp3 would ignore the LAME header (a gap at each loop).
  grep -E '^SDL_mixer .*decoders:.* MPG123( |,)' "$1" >/dev/null || fail "SDL_mixer does not decode MP3 through libmpg123 ($1)"
  if grep -E '^SDL_mixer .*decoders:.* DRMP3( |,)' "$1" >/dev/null; then fail "SDL_mixer still has dr_mp3 ($1)"; fi
}

if [ "$target" = web ]; then
  command -v node >/dev/null || skip "node is not installed"
  # shellcheck source=tools/lib/env.sh
  . "$root/tools/lib/env.sh"
  pw_node_path
  # emcc turns -lSDL2_mixer (and -sUSE_SDL*) into its own ports, which download.
  if pc --libs | grep -qE -- '(^| )(-lSDL2|-sUSE_)'; then
    fail "pkg-config gives emcc a flag that selects an emscripten port: $(pc --libs)"
  fi
  # shellcheck disable=SC2046
  emcc -O2 -Wall -Wextra "$here/smoke.c" $(pc --cflags --libs) \
    -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 \
    --pre-js "$here/smoke-node-audio.js" -o "$out/smoke.js"
  echo "-- pkg-config build, under node"
  (cd "$root" && node "$out/smoke.js" data) | tee "$out/pc.log"
  check "$out/pc.log"
  cmake_build emcmake cmake -G Ninja
  echo "-- CMake build, under node"
  (cd "$root" && node "$out/cmake-build/smoke.js" data) | tee "$out/cmake-run.log"
  check "$out/cmake-run.log"
else
  cc=x86_64-w64-mingw32-gcc-posix
  command -v $cc >/dev/null || skip "$cc is not installed"
  # -mconsole after pkg-config's -mwindows: a console program, so its output reaches us.
  # shellcheck disable=SC2046
  $cc -O2 -Wall -Wextra "$here/smoke.c" $(pc --cflags --libs) -static -mconsole -o "$out/smoke.exe"
  cmake_build cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake"
  for exe in "$out/smoke.exe" "$out/cmake-build/smoke.exe"; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -f | tr '\n' ' ')
    echo "${exe#"$out"/} imports: $dlls"
    for d in $dlls; do
      case "${d,,}" in
        kernel32.dll|user32.dll|gdi32.dll|winmm.dll|imm32.dll|ole32.dll|oleaut32.dll|shell32.dll|\
        setupapi.dll|version.dll|advapi32.dll|msvcrt.dll|cfgmgr32.dll|hid.dll|shlwapi.dll|api-ms-win-*) ;;
        *) fail "$exe imports $d, which is not a Windows system DLL" ;;
      esac
    done
  done
  command -v wine >/dev/null || skip "wine is not installed (both .exe files link and import only system DLLs)"
  export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  for exe in "$out/smoke.exe" "$out/cmake-build/smoke.exe"; do
    echo "-- ${exe#"$out"/}, under wine"
    (cd "$root" && timeout 300 wine "$exe" data) 2>"$out/wine.err" | tr -d '\r' | tee "$out/run.log" \
      || { tail -n 20 "$out/wine.err" >&2; fail "$exe under wine"; }
    check "$out/run.log"
  done
fi
echo "PASS: $target prefix $prefix"
