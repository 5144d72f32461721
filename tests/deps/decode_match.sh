#!/usr/bin/env bash
# The same music on every target: each of the six tracks, played twice in a row through
# SDL_mixer by tools/pulsewake_probe.c, natively (Debian's SDL_mixer on mpg123) and on one
# other target built on the dependency prefix (tools/deps/sdl-family.sh):
#   windows   the probe cross-compiled with MinGW-w64, run under Wine (disk audio driver)
#   web       the probe compiled with emcc, run under Node (stand-in Web Audio)
# For each track: the decoded length (where the second play starts) equals Linux's to the
# frame, the second play follows the first with no frame in between, the samples equal
# Linux's (within the tolerance below), and the level is within 0.5 dB.
#
#   bash tests/deps/decode_match.sh windows|web [PREFIX]   # PREFIX: default, the cached one
# Exit 0 pass, 1 fail, 77 skipped (a tool or the cached prefix is missing; a failure under
# CI=true). It never starts the prefix's own build: run the build scripts first.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/lib/check.sh
. tools/lib/env.sh

target=${1:-}
case "$target" in web|windows) ;; *) echo "usage: $0 web|windows [PREFIX]" >&2; exit 2 ;; esac

# Largest difference of one sample from Linux's that is allowed, in 16-bit steps. On
# Windows libmpg123 picks the same x86-64 SIMD synthesis as Debian's Linux build, so the
# samples must be identical. WebAssembly has no SIMD path: mpg123's generic C synthesis
# rounds a little differently from the SIMD one (measured: at most 1 step, on 0.07-0.14 %
# of the samples of each track), and its second play a little differently from its first;
# exactly that much is allowed, for both.
case "$target" in
  windows) tolerance=0 ;;
  web) tolerance=1 ;;
esac
level_db_max=0.5
tracks=(title game_easy game_normal game_hard game_extra game_cantclear)

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-decode.XXXXXX")
# Under `set -e` a failing command here would turn a passed run into a failed one: a wineserver
# that has already gone makes `-k` fail, and one still going can leave files in the folder.
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
    WINEPREFIX=$WINEPREFIX wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work" || true
}
trap cleanup EXIT

command -v gcc >/dev/null || pw_skip "gcc is not installed"
pkg-config --exists SDL2_mixer SDL2_image sdl2 2>/dev/null \
  || pw_skip "Debian's SDL2 development packages are not installed (bash tools/install-deps.sh)"
for t in "${tracks[@]}"; do [ -f "data/bgm/$t.mp3" ] || { echo "FAIL: data/bgm/$t.mp3 is missing"; exit 1; }; done

gcc -O2 -Wall -Wextra -o "$work/probe" tools/pulsewake_probe.c \
  $(pkg-config --cflags --libs SDL2_image SDL2_mixer sdl2) || { echo "FAIL: native probe does not build"; exit 1; }
gcc -O2 -Wall -Wextra -o "$work/pcm_compare" tests/deps/pcm_compare.c -lm \
  || { echo "FAIL: pcm_compare does not build"; exit 1; }

if [ -n "${2:-}" ]; then
  prefix=$2
  [ -f "$prefix/.complete" ] || { echo "FAIL: $prefix is not a complete prefix"; exit 1; }
else
  prefix=$(PULSEWAKE_DEPS_CACHED_ONLY=1 bash tools/deps/sdl-family.sh "$target" 2>"$work/deps.log" | tail -n 1) \
    || pw_skip "the $target dependency prefix is not built ($(tail -n 1 "$work/deps.log"))"
fi
pc() { PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH='' pkg-config --static "$@" SDL2_image SDL2_mixer sdl2; }

# Each runner: TRACK OUT.raw, run from $work so relative paths work under Wine too.
if [ "$target" = windows ]; then
  cc=x86_64-w64-mingw32-gcc-posix
  command -v $cc >/dev/null || pw_skip "$cc is not installed"
  command -v wine >/dev/null || pw_skip "wine is not installed (Debian packages wine, wine64)"
  # -mconsole after pkg-config's -mwindows: a console program, so its errors reach us.
  $cc -O2 -Wall -Wextra -o "$work/probe.exe" tools/pulsewake_probe.c $(pc --cflags --libs) -static -mconsole \
    || { echo "FAIL: the probe does not build for Windows"; exit 1; }
  export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  env -u DISPLAY wine wineboot --init >"$work/wineboot.log" 2>&1 || true
  env -u DISPLAY wineserver -w   # the registry is written when the server ends
  [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix"; tail -n 5 "$work/wineboot.log"; exit 1; }
  cp -r data/bgm "$work/bgm"
  run_other() {
    (cd "$work" && env -u DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=NUL SDL_DISKAUDIODELAY=0 \
      timeout 300 wine probe.exe music "bgm/$1.mp3" 2 "$2") >>"$work/other.log" 2>&1
  }
else
  command -v emcc >/dev/null || pw_skip "emcc is not installed (Debian package emscripten)"
  command -v node >/dev/null || pw_skip "node is not installed"
  pw_node_path
  emcc -O2 -Wall -Wextra tools/pulsewake_probe.c $(pc --cflags --libs) \
    -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 \
    --pre-js tools/deps/smoke-node-audio.js -o "$work/probe.js" >"$work/emcc.log" 2>&1 \
    || { echo "FAIL: the probe does not build for WebAssembly"; tail -n 20 "$work/emcc.log"; exit 1; }
  run_other() {
    timeout 300 node "$work/probe.js" music "data/bgm/$1.mp3" 2 "$work/$2" >>"$work/other.log" 2>&1
  }
fi

fail=0
printf '%-15s %9s %9s %8s %10s %9s\n' track linux "$target" max_diff differing level_dB
for t in "${tracks[@]}"; do
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 \
    "$work/probe" music "data/bgm/$t.mp3" 2 "$work/$t.linux.raw" 2>>"$work/linux.log" \
    || { echo "FAIL: $t: the native probe failed"; grep -v CRITICAL "$work/linux.log"; exit 1; }
  run_other "$t" "$t.$target.raw" || { echo "FAIL: $t: the $target probe failed"; tail -n 20 "$work/other.log"; exit 1; }
  (cd "$work" && [ -s "$t.$target.raw" ]) || { echo "FAIL: $t: the $target probe wrote nothing"; exit 1; }
  line=$(cd "$work" && ./pcm_compare "$t.linux.raw" "$t.$target.raw" "$tolerance") || true
  declare -A r=([ref_frames]=? [other_frames]=? [max_diff]=99999 [differing]=? [level_db]=99)
  for kv in $line; do r[${kv%%=*}]=${kv#*=}; done
  printf '%-15s %9s %9s %8s %10s %9s\n' "$t" "${r[ref_frames]}" "${r[other_frames]}" "${r[max_diff]}" "${r[differing]}" "${r[level_db]}"
  problems=()
  [ -n "${r[ref_loop]:-}" ] && problems+=("Linux's capture does not loop seamlessly")
  [ -n "${r[other_loop]:-}" ] && problems+=("the second play does not start on the frame where the first ended")
  [ "${r[ref_frames]}" = "${r[other_frames]}" ] && [ "${r[ref_frames]}" != "?" ] \
    || problems+=("decodes to ${r[other_frames]} frames, Linux to ${r[ref_frames]}")
  [ "${r[max_diff]}" -le "$tolerance" ] || problems+=("a sample differs from Linux's by ${r[max_diff]} (allowed: $tolerance)")
  awk -v d="${r[level_db]}" -v m="$level_db_max" 'BEGIN { exit !(d <= m && d >= -m) }' \
    || problems+=("level differs from Linux's by ${r[level_db]} dB (allowed: $level_db_max)")
  for p in "${problems[@]}"; do echo "FAIL: $t on $target: $p"; fail=1; done
  unset r

  rm -f "$work/$t.linux.raw" "$work/$t.$target.raw"
done
[ "$fail" = 0 ] || exit 1
echo "PASS: all ${#tracks[@]} tracks decode on $target to Linux's length, loop without a gap, samples within $tolerance, level within $level_db_max dB"
