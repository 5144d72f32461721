#!/usr/bin/env bash
# Builds tools/deps/smoke.c against a dependency prefix with pkg-config --static, the way
# a consumer would, and runs it on the game's own data:
#   web:     emcc, run under Node (stand-in Web Audio from smoke-node-audio.js)
#   windows: MinGW-w64 -posix gcc, checks the .exe imports only system DLLs, runs it
#            under Wine (throwaway WINEPREFIX) when wine is installed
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

out=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-smoke.XXXXXX")
trap 'rm -rf "$out"' EXIT
pc() { PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH= pkg-config --static "$@" SDL2_ttf SDL2_mixer SDL2_image sdl2; }
command -v pkg-config >/dev/null || skip "pkg-config is not installed"

if [ "$target" = web ]; then
  command -v node >/dev/null || skip "node is not installed"
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
  # emcc turns -lSDL2_mixer (and -sUSE_SDL*) into its own ports, which download.
  if pc --libs | grep -qE -- '(^| )(-lSDL2|-sUSE_)'; then
    echo "FAIL: pkg-config gives emcc a flag that selects an emscripten port: $(pc --libs)" >&2; exit 1
  fi
  # shellcheck disable=SC2046
  emcc -O2 -Wall -Wextra "$here/smoke.c" $(pc --cflags --libs) \
    -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 \
    --pre-js "$here/smoke-node-audio.js" -o "$out/smoke.js"
  (cd "$root" && node "$out/smoke.js" data) | tee "$out/log"
else
  cc=x86_64-w64-mingw32-gcc-posix
  command -v $cc >/dev/null || skip "$cc is not installed"
  # -mconsole after pkg-config's -mwindows: a console program, so its output reaches us.
  # shellcheck disable=SC2046
  $cc -O2 -Wall -Wextra "$here/smoke.c" $(pc --cflags --libs) -static -mconsole -o "$out/smoke.exe"
  dlls=$(x86_64-w64-mingw32-objdump -p "$out/smoke.exe" | sed -n 's/^\s*DLL Name: //p' | sort -f | tr '\n' ' ')
  echo "imports: $dlls"
  for d in $dlls; do
    case "${d,,}" in
      kernel32.dll|user32.dll|gdi32.dll|winmm.dll|imm32.dll|ole32.dll|oleaut32.dll|shell32.dll|\
      setupapi.dll|version.dll|advapi32.dll|msvcrt.dll|cfgmgr32.dll|hid.dll|api-ms-win-*) ;;
      *) echo "FAIL: smoke.exe imports $d, which is not a Windows system DLL" >&2; exit 1 ;;
    esac
  done
  command -v wine >/dev/null || skip "wine is not installed (the .exe links and imports only system DLLs)"
  export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  (cd "$root" && timeout 300 wine "$out/smoke.exe" data) 2>"$out/wine.err" | tr -d '\r' | tee "$out/log" \
    || { tail -n 20 "$out/wine.err" >&2; echo "FAIL: smoke.exe under wine" >&2; exit 1; }
fi
grep -qx 'smoke: ok' "$out/log" || { echo "FAIL: smoke program did not finish" >&2; exit 1; }
echo "PASS: $target prefix $prefix"
