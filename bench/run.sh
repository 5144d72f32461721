#!/usr/bin/env bash
# Benchmarks: builds the release preset (build-release/), starts a private Xvfb, and prints one table where
# every figure stands beside the floor it is measured against in the same run.
#   bash bench/run.sh            the whole table (about 12 minutes)
#   bash bench/run.sh --quick    fewer rounds and a shorter pacing run, to try things out
#   bash bench/run.sh --profile  also profiles the heaviest pass with callgrind (bench/profile.sh)
#   bash bench/run.sh --sections 13  only sections 1 and 3 (any of 123456), for a run on a busy machine
# Section 5 (pacing of the Windows build under Wine) needs bash tools/build-windows.sh first, and
# Debian's wine, wine64 and mingw-w64; without them it says so and is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

quick=0
profile=0
sections=123456
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --profile) profile=1 ;;
    --sections) sections=${2:-}; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
want() { [[ $sections == *$1* ]]; }

# The bench group of tools/install-deps.sh: only what is still missing is fetched.
bash tools/install-deps.sh bench

build=build-release
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target pulsewake pulsewake-bench-scenes pulsewake-bench-logic \
  pulsewake-bench-bare pulsewake-bench-exec pulsewake-bench-sleep-floor pulsewake-bench-pace-loop pwb_pace_shim >/dev/null
bin=$root/$build
shim=$bin/bench/libpwb_pace_shim.so
out=$(mktemp -d /tmp/pulsewake-bench.XXXXXX)

# A private X server of the tests' own kind (tests/lib/display.sh), on a display it picks itself.
# shellcheck source=tests/lib/display.sh
source tests/lib/display.sh
cleanup() {
  pw_display_stop "$out/display-main"
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
pw_display_start "$out/display-main" || { echo "$PW_DISPLAY_ERROR" >&2; exit 1; }
export PWB_XSERVER_PID=$PW_XVFB_PID

snapshot() {
  # CPU ticks of each thread of the game, by name; the thread whose id is the pid is "main".
  echo "time $(date +%s.%N)"
  for t in /proc/$game/task/*; do
    name=$(tr ' ' _ <"$t/comm")
    [ "${t##*/}" = "$game" ] && name=main
    echo "$name $(sed 's/.*) //' "$t/stat" | awk '{print $12 + $13}')"
  done
}
# The game's window id once it holds still (the OpenGL renderer remakes the window once), trying
# up to $1 times; empty if it never does.
steady_window_id() {
  local a b
  for _ in $(seq "$1"); do
    a=$(xdotool search --name '^Pulsewake$' 2>/dev/null | tail -1 || true)
    sleep 0.3
    b=$(xdotool search --name '^Pulsewake$' 2>/dev/null | tail -1 || true)
    [ -n "$a" ] && [ "$a" = "$b" ] && { echo "$a"; return; }
  done
}
click() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
# From the title into a mission on CantClear as a player goes: the title clicked, the pointer over
# each label on the way down, CantClear clicked, the pointer parked. Nothing without a window.
play_to_cantclear() {
  [ -n "$wid" ] || return 0
  click 320 300
  sleep 1
  for i in 0 1 2 3; do xdotool mousemove --window "$wid" 320 $((96 * i + 22)); sleep 0.4; done
  click 320 $((96 * 4 + 22))
  xdotool mousemove --window "$wid" 600 470
}

rounds=8; block=50; pace_seconds=40; startups=7
if [ $quick = 1 ]; then rounds=3; block=30; pace_seconds=20; startups=3; fi

echo "# Pulsewake benchmarks"
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "SDL $(pkg-config --modversion sdl2), Xvfb $(dpkg-query -W -f='${Version}' xvfb), Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '?')"

if want 1; then
echo
echo "## 1. One pass of each scene on the SDL2 platform under Xvfb (CPU time of the process)"
echo
echo "Ratio: the scene's mean pass over the floor's, measured in alternating blocks (median of $rounds rounds). Goal: heaviest ≤ 1.3."
echo
echo "| renderer | state | CPU a pass | × floor | heaviest 5 % × floor | X server a pass | allocations a pass |"
echo "|---|---|---|---|---|---|---|"
# opengl is what the game picks here (llvmpipe); software is SDL's fallback, which on X11 presents
# its frame through an OpenGL texture unless told otherwise; software-x11 is the same renderer
# presenting through the X server's shared memory instead (SDL_FRAMEBUFFER_ACCELERATION=0).
for r in opengl software software-x11; do
  driver=${r%-x11}
  accel=1
  [ "$r" = software-x11 ] && accel=0
  # SDL turns batching off when a driver is named; the game names none, so keep it on as it has it.
  SDL_RENDER_DRIVER=$driver SDL_FRAMEBUFFER_ACCELERATION=$accel SDL_RENDER_BATCHING=1 SDL_AUDIODRIVER=dummy \
    "$bin/bench/pulsewake-bench-scenes" --rounds $rounds --block $block >"$out/scenes-$r.txt" 2>"$out/scenes-$r.err"
  grep '^|' "$out/scenes-$r.txt" | sed "s/^| $driver |/| $r |/"
done
echo
for r in opengl software software-x11; do
  grep '^RESULT' "$out/scenes-$r.txt" | sed "s/^RESULT [a-z]* heaviest/heaviest scene × floor, $r:/"
done
echo
echo "Allocations in 60 passes of the mission, by nearest caller in the program (main thread):"
echo '```'
for r in opengl software software-x11; do sed -n '/^ALLOCATION SITES/,$p' "$out/scenes-$r.txt" | sed "s/^ALLOCATION SITES ([a-z]*, /$r (/"; done
echo '```'

fi

if want 2; then
echo
echo "## 2. The game logic on the headless platform (records off), whole game cycles"
echo
echo "| what | time a pass (thread CPU) | × floor | goal |"
echo "|---|---|---|---|"
"$bin/bench/pulsewake-bench-logic" $([ $quick = 1 ] && echo 60 || echo 300) >"$out/logic.txt"
grep '^|' "$out/logic.txt"
echo
grep '^ALLOC ' "$out/logic.txt" | awk '{print "Allocations: " $3 " in the first pass of a scene, " $5 " in later passes (goal 0), of which by caller:"}'
grep '^ALLOCSITE' "$out/logic.txt" | sed 's/^ALLOCSITE /  - /' || true
fi

hwm_game=0
if want 3; then
echo
echo "## 3. Pacing of the real binary under Xvfb (${pace_seconds}+ s: logo, title, selection, mission on CantClear)"
echo
# The game as a player starts it, seen through the preloaded shim; xdotool plays the front end.
PWB_TRACE=$out/pace.trace LD_PRELOAD=$shim "$bin/pulsewake" >"$out/game.log" 2>&1 &
game=$!
sleep 6
wid=$(steady_window_id 50)
snapshot >"$out/threads-start.txt"
# The floor: a bare absolute-deadline sleep, 30 a second, in its own process for the same seconds.
"$bin/bench/pulsewake-bench-sleep-floor" $(( pace_seconds - 3 )) >"$out/floor.txt" &
floor=$!
title_s=$(( pace_seconds / 4 ))
sleep "$title_s"
play_to_cantclear
sleep $(( pace_seconds - title_s - 2 ))
snapshot >"$out/threads-end.txt"
wait $floor || true
hwm_game=$(awk '/VmHWM/ {print $2}' /proc/$game/status)
kill -TERM $game
wait $game || true
game=""
echo "| figure | measured | ratio | goal |"
echo "|---|---|---|---|"
renderer_used=$(grep -o 'renderer [a-z0-9_]*' "$out/game.log" | head -1 || true)
python3 bench/pacing.py "$out/pace.trace" 8 "$out/threads-start.txt" "$out/threads-end.txt" | tee "$out/pacing.txt" | grep '^|'
read -r _ fn fmed fp99 fmax <"$out/floor.txt" || true
game_p99=$(sed -n 's/.*p99_over_ms \([0-9.]*\).*/\1/p' "$out/pacing.txt")
echo "| **floor**: a bare 30-a-second absolute-deadline sleep in another process, same seconds | median ${fmed:-?} ms, **p99 ${fp99:-?} ms**, max ${fmax:-?} ms ($fn wake-ups) | game's p99 overshoot − floor's p99: **$(python3 -c "print(f'{${game_p99:-0}-${fp99:-0}:+.3f}')") ms** | |"
fi

if want 5; then
echo
echo "## 5. Pacing under Wine, next to Linux in the same seconds"
echo
# The Windows programs are built here with MinGW-w64 against the SDL family's Windows prefix (made by
# tools/build-windows.sh, or named by PWB_WINDOWS_SDL_PREFIX); a prefix still to be built is not
# waited for.
wprefix=${PWB_WINDOWS_SDL_PREFIX:-}
if [ -z "$wprefix" ] && [ -d "$root/dist/windows/Pulsewake" ]; then
  wprefix=$(bash tools/deps/sdl-family.sh windows 2>/dev/null | tail -n 1 || true)
fi
if ! command -v wine >/dev/null || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "Not measured: Wine or MinGW-w64 is not installed (bash tools/install-deps.sh windows)."
elif [ -z "$wprefix" ] || [ ! -f "$wprefix/lib/libSDL2.a" ]; then
  echo "Not measured: no SDL2 for Windows (bash tools/build-windows.sh, or PWB_WINDOWS_SDL_PREFIX=prefix)."
else
  # The shim and its launcher are Windows programs of their own (bench/pace_shim_windows.c).
  x86_64-w64-mingw32-gcc -O2 -shared -o "$out/pace_shim_windows.dll" bench/pace_shim_windows.c -lwinmm
  x86_64-w64-mingw32-gcc -O2 -municode -o "$out/pace_launch_windows.exe" bench/pace_launch_windows.c
  x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Isrc -I"$wprefix/include/SDL2" -o "$out/pace_loop.exe" \
    bench/pace_loop.cpp src/app/pacing.cpp src/platform/windows/clock.cpp -L"$wprefix/lib" -static -mconsole \
    -lSDL2 -lm -luser32 -lgdi32 -lwinmm -limm32 -lole32 -loleaut32 -lversion -luuid -ladvapi32 -lsetupapi \
    -lshell32 -ldinput8
  # Where platform::GetMilliseconds lies in a program (from the image's base; the next symbol ends
  # it), for the shim to tell the game's clock readings from SDL's.
  clock_rva() {
    x86_64-w64-mingw32-nm -C --numeric-sort "$1" | python3 -c '
import sys
base, found = int(sys.argv[1], 16), None
for line in sys.stdin:
    f = line.split(None, 2)
    # Undefined symbols have no address: their first field is the type, and demangled names may
    # hold spaces.
    if len(f) < 3 or not all(c in "0123456789abcdefABCDEF" for c in f[0]):
        continue
    a = int(f[0], 16)
    if found is not None and a != found:
        print(f"{found - base:x} {a - base:x}")
        break
    if f[2].strip() == "platform::GetMilliseconds()" and f[1] in "Tt":
        found = a
' "$(x86_64-w64-mingw32-objdump -p "$1" | awk '/^ImageBase/ {print $2}')"
  }
  winpath() { echo "Z:${1//\//\\}"; }
  export WINEPREFIX=$out/wineprefix WINEARCH=win64 WINEDEBUG=-all
  env -u DISPLAY WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init >"$out/wineboot.log" 2>&1 || true
  env -u DISPLAY wineserver -w || true
  echo "$(wine --version 2>/dev/null) on this machine. Under Wine these are Wine's figures, not Windows'."
  pacing_rows() {  # pacing_rows TRACE FLOOR SKIP [THREADS...]: the pacing table's rows, the floor's last
    python3 bench/pacing.py "$1" "$3" "${@:4}" | tee "$1.txt" | grep '^|'
    local fn fmed fp99 fmax p99
    read -r _ fn fmed fp99 fmax <"$2" || true
    p99=$(sed -n 's/.*p99_over_ms \([0-9.]*\).*/\1/p' "$1.txt")
    echo "| **floor**: a bare 30-a-second absolute-deadline sleep (Linux) in another process, same seconds | median ${fmed:-?} ms, **p99 ${fp99:-?} ms**, max ${fmax:-?} ms ($fn wake-ups) | p99 overshoot − floor's p99: **$(python3 -c "print(f'{${p99:-0}-${fp99:-0}:+.3f}')") ms** | |"
  }

  echo
  echo "### 5a. The pacing loop alone (bench/pace_loop.cpp), the Linux build and the Windows build under Wine at once (${pace_seconds} s)"
  echo
  echo "The game's 30-pass windows on each target's own clock and sleep, with SDL started for its timer and a stand-in pass of fixed CPU work."
  (cd "$out" && PWB_TRACE=$(winpath "$out/loop-wine.trace") PWB_CLOCK_RVA="$(clock_rva "$out/pace_loop.exe")" \
    wine "$out/pace_launch_windows.exe" "$out/pace_shim_windows.dll" pace_loop.exe "$pace_seconds" >"$out/loop-wine.log" 2>&1) &
  loop_wine=$!
  sleep 3  # Wine's start-up
  PWB_TRACE=$out/loop-linux.trace LD_PRELOAD=$shim "$bin/bench/pulsewake-bench-pace-loop" "$pace_seconds" >"$out/loop-linux.log" 2>&1 &
  loop_linux=$!
  "$bin/bench/pulsewake-bench-sleep-floor" $(( pace_seconds - 3 )) >"$out/loop-floor.txt"
  wait $loop_linux || true
  wait $loop_wine || true
  for t in linux wine; do
    echo
    echo "$([ $t = linux ] && echo "Linux (the native build)" || echo "Under Wine (the Windows build; $(grep -m1 '^# high-resolution' "$out/loop-wine.trace" 2>/dev/null | sed 's/^# //' || echo 'no timer seen'))"):"
    echo
    echo "| figure | measured | ratio | goal |"
    echo "|---|---|---|---|"
    if [ -s "$out/loop-$t.trace" ]; then pacing_rows "$out/loop-$t.trace" "$out/loop-floor.txt" 4; else echo "| no trace (see $out/loop-$t.log) | | | |"; fi
  done

  echo
  echo "### 5b. The whole game under Wine (the same play as section 3)"
  echo
  wexe=$root/build-windows/Pulsewake.exe
  wdist=$root/dist/windows/Pulsewake
  if [ ! -f "$wexe" ] || [ ! -d "$wdist/data" ]; then
    echo "Not measured: no Windows build of the game (bash tools/build-windows.sh)."
  else
    # The game as shipped, but the build's copy of the exe, which still has its symbol table.
    mkdir -p "$out/win" && cp -r "$wdist" "$out/win/" && cp "$wexe" "$out/win/Pulsewake/Pulsewake.exe"
    wtrace=$out/pace-wine.trace
    wpasses=$(( (pace_seconds - 2) * 30 ))
    (cd "$out/win/Pulsewake" && PWB_TRACE=$(winpath "$wtrace") PWB_CLOCK_RVA="$(clock_rva "$wexe")" \
      PWB_EXIT_AFTER_PRESENTS=$wpasses SDL_AUDIODRIVER=dummy \
      wine "$out/pace_launch_windows.exe" "$out/pace_shim_windows.dll" Pulsewake.exe >"$out/wine-game.log" 2>&1) &
    wine_job=$!
    sleep 6
    wid=$(steady_window_id 100)
    # The Windows program's own Linux process (one per Windows process under Wine), for its
    # threads; other people's Wine may run here too: ours is the one started in our prefix.
    game=""
    for p in $(pgrep -f 'Pulsewake\.exe' || true); do
      tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q pace_launch && continue
      tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && game=$p
    done
    [ -n "$game" ] && snapshot >"$out/wine-threads-start.txt"
    "$bin/bench/pulsewake-bench-sleep-floor" $(( pace_seconds - 3 )) >"$out/wine-floor.txt" &
    floor=$!
    sleep $(( pace_seconds / 4 ))
    play_to_cantclear
    wait $floor || true
    [ -n "$game" ] && [ -d "/proc/$game" ] && snapshot >"$out/wine-threads-end.txt"
    # The shim ends the program after its passes, with the trace written.
    for _ in $(seq 200); do kill -0 $wine_job 2>/dev/null || break; sleep 0.2; done
    if kill -0 $wine_job 2>/dev/null; then
      [ -n "$game" ] && kill "$game" 2>/dev/null || true
      echo "(the program did not end after its $wpasses passes: see $out/wine-game.log)"
    fi
    wait $wine_job 2>/dev/null || true
    game=""
    if [ -s "$wtrace" ]; then
      echo "$(grep -m1 '^# high-resolution' "$wtrace" | sed 's/^# //' || echo 'no waitable timer seen')."
      echo
      echo "| figure | measured | ratio | goal |"
      echo "|---|---|---|---|"
      threads=()
      [ -s "$out/wine-threads-end.txt" ] && threads=("$out/wine-threads-start.txt" "$out/wine-threads-end.txt")
      pacing_rows "$wtrace" "$out/wine-floor.txt" 8 "${threads[@]}"
    else
      echo "Not measured: the shim wrote no trace (see $out/wine-game.log)."
    fi
  fi
  wineserver -k 2>/dev/null || true
  unset WINEPREFIX WINEARCH WINEDEBUG
fi
fi

if want 4; then
echo
echo "## 4. Start-up and memory (median of $startups runs each, launched alternately)"
echo
rm -f "$out"/start-*.trace
for i in $(seq "$startups"); do
  for r in default software; do
    envr=()
    [ $r = software ] && envr=(SDL_RENDER_DRIVER=software)
    env "${envr[@]}" SDL_AUDIODRIVER=dummy PWB_TRACE="$out/start-bare-$r-$i.trace" LD_PRELOAD="$shim" \
      "$bin/bench/pulsewake-bench-exec" "$bin/bench/pulsewake-bench-bare" >/dev/null 2>&1 || true
    env "${envr[@]}" PWB_EXIT_AFTER_PRESENTS=2 PWB_TRACE="$out/start-game-$r-$i.trace" LD_PRELOAD="$shim" \
      "$bin/bench/pulsewake-bench-exec" "$bin/pulsewake" >/dev/null 2>&1 || true
  done
done
echo "| renderer | figure | game | bare SDL2 window + renderer | game − bare | goal |"
echo "|---|---|---|---|---|---|"
for r in default software; do
  read -r bf _ bh < <(python3 bench/startup.py "$out"/start-bare-$r-*.trace)
  read -r gf gs gh < <(python3 bench/startup.py "$out"/start-game-$r-*.trace)
  echo "| $r | exec → first present (\"Please wait...\") | $gf ms | $bf ms | **$(python3 -c "print(f'{$gf-$bf:+.1f}')") ms** | < 150 ms |"
  echo "| $r | exec → first pass presented (assets loaded, logo) | $gs ms | $bf ms | $(python3 -c "print(f'{$gs-$bf:+.1f}')") ms | |"
  echo "| $r | peak resident (VmHWM) at the first pass | $((gh / 1024)) MB | $((bh / 1024)) MB | $(( (gh - bh) / 1024 )) MB | |"
  if [ $r = default ] && want 3; then
    echo "| $r | peak resident (VmHWM) after the ${pace_seconds}-s run of section 3 | $((hwm_game / 1024)) MB | $((bh / 1024)) MB | **$(( (hwm_game - bh) / 1024 )) MB** | within 20 MB |"
  fi
done
fi

if want 6; then
echo
echo "## 6. The mission scaled to big screens (CPU time of the process; X server and wall time a pass)"
echo
echo "The mission on CantClear (3 pulses + HUD) with its 640x480 picture presented in a window of the"
echo "screen's size (what full screen costs; Xvfb has no window manager here), in blocks alternating"
echo "with the floor pass in a 640x480 window and the same mission at 640x480, in one process (median of"
echo "$rounds rounds). Goal: the wall time of a pass at the size under a third of the 33 ms budget on the"
echo "software renderer."
echo
echo "| renderer | screen, scaling (picture) | floor at 640x480 | mission at the size | × floor | × mission at 640x480 | X server a pass | wall a pass | of 33 ms |"
echo "|---|---|---|---|---|---|---|---|---|"
main_display=$DISPLAY
for size in 3840x2160 1366x768; do
  pw_display_start "$out/display-$size" --screen "$size" || { echo "$PW_DISPLAY_ERROR" >&2; exit 1; }
  xdisplay=$DISPLAY big=$PW_XVFB_PID
  export DISPLAY=$main_display
  for r in opengl software-x11; do
    driver=${r%-x11}
    accel=1
    [ "$r" = software-x11 ] && accel=0
    DISPLAY=$xdisplay PWB_XSERVER_PID=$big SDL_RENDER_DRIVER=$driver \
      SDL_FRAMEBUFFER_ACCELERATION=$accel SDL_RENDER_BATCHING=1 SDL_AUDIODRIVER=dummy \
      "$bin/bench/pulsewake-bench-scenes" --present "$size" --rounds $rounds --block $block \
      >"$out/present-$size-$r.txt" 2>"$out/present-$size-$r.err" || true
    grep '^|' "$out/present-$size-$r.txt" | sed "s/^| $driver |/| $r |/" ||
      echo "| $r | $size | failed: $(tail -n 1 "$out/present-$size-$r.err") | | | | | | |"
  done
  pw_display_stop "$out/display-$size"
done
echo
echo "software-x11 is what the game itself runs here (it leaves OpenGL on llvmpipe for SDL's software"
echo "renderer presenting through the X server's shared memory); opengl is the accelerated renderer,"
echo "rasterised on the CPU by llvmpipe on this machine."
fi
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ $profile = 1 ]; then
  echo
  echo "## Profile: the mission on CantClear (callgrind)"
  echo
  bash bench/profile.sh "$out"
fi
echo
echo "(raw output in $out)"
