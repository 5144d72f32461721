#!/usr/bin/env bash
# Benchmarks: builds in Release (build-bench/), starts a private Xvfb, and prints one table where
# every figure stands beside the floor it is measured against in the same run.
#   bash bench/run.sh            the whole table (about 12 minutes)
#   bash bench/run.sh --quick    fewer rounds and a shorter pacing run, to try things out
#   bash bench/run.sh --profile  also profiles the heaviest pass with callgrind (bench/profile.sh)
#   bash bench/run.sh --sections 13  only sections 1 and 3 (any of 12345), for a run on a busy machine
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

quick=0
profile=0
sections=12345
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

# The test set-up installs most of this; only what is still missing is fetched.
need=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  xvfb xauth xdotool python3 valgrind)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=build-bench
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DPULSEWAKE_TESTS=OFF >/dev/null
cmake --build $build -j"$(nproc)" --target pulsewake pulsewake-bench-scenes pulsewake-bench-logic \
  pulsewake-bench-bare pulsewake-bench-exec pwb_pace_shim >/dev/null
bin=$root/$build
shim=$bin/bench/libpwb_pace_shim.so
out=$(mktemp -d /tmp/pulsewake-bench.XXXXXX)

# A private X server on a free display: -displayfd lets it pick the number itself.
exec 5>"$out/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
exec 5>&-
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
export PWB_XSERVER_PID=$xvfb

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
wid=""
for _ in $(seq 50); do
  # The OpenGL renderer remakes the window once: wait until the id holds still.
  a=$(xdotool search --name '^Pulsewake$' 2>/dev/null | tail -1 || true)
  sleep 0.3
  b=$(xdotool search --name '^Pulsewake$' 2>/dev/null | tail -1 || true)
  [ -n "$a" ] && [ "$a" = "$b" ] && { wid=$a; break; }
done
snapshot() {
  # CPU ticks of each thread of the game, by name; the thread whose id is the pid is "main".
  echo "time $(date +%s.%N)"
  for t in /proc/$game/task/*; do
    name=$(tr ' ' _ <"$t/comm")
    [ "${t##*/}" = "$game" ] && name=main
    echo "$name $(sed 's/.*) //' "$t/stat" | awk '{print $12 + $13}')"
  done
}
click() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
snapshot >"$out/threads-start.txt"
title_s=$(( pace_seconds / 4 ))
sleep "$title_s"
if [ -n "$wid" ]; then
  click 320 300
  sleep 1
  for i in 0 1 2 3; do xdotool mousemove --window "$wid" 320 $((96 * i + 22)); sleep 0.4; done
  click 320 $((96 * 4 + 22))
  xdotool mousemove --window "$wid" 600 470
fi
sleep $(( pace_seconds - title_s - 2 ))
snapshot >"$out/threads-end.txt"
hwm_game=$(awk '/VmHWM/ {print $2}' /proc/$game/status)
kill -TERM $game
wait $game || true
game=""
echo "| figure | measured | ratio | goal |"
echo "|---|---|---|---|"
renderer_used=$(grep -o 'renderer [a-z0-9_]*' "$out/game.log" | head -1 || true)
python3 bench/pacing.py "$out/pace.trace" 8 "$out/threads-start.txt" "$out/threads-end.txt" | tee "$out/pacing.txt" | grep '^|'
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

if want 5; then
echo
echo "## 5. The mission scaled to big screens (CPU time of the process; X server and wall time a pass)"
echo
echo "The mission on CantClear (3 pulses + HUD) with its 640x480 picture presented in a window of the"
echo "screen's size (what full screen costs; Xvfb has no window manager here), in blocks alternating"
echo "with the floor pass in a 640x480 window and the same mission at 640x480, in one process (median of"
echo "$rounds rounds). Goal: the wall time of a pass at the size under a third of the 33 ms budget on the"
echo "software renderer."
echo
echo "| renderer | screen, scaling (picture) | floor at 640x480 | mission at the size | × floor | × mission at 640x480 | X server a pass | wall a pass | of 33 ms |"
echo "|---|---|---|---|---|---|---|---|---|"
for size in 3840x2160 1366x768; do
  exec 6>"$out/display-$size"
  Xvfb -displayfd 6 -screen 0 "${size}x24" -nolisten tcp >"$out/xvfb-$size.log" 2>&1 &
  big=$!
  exec 6>&-
  for _ in $(seq 50); do [ -s "$out/display-$size" ] && break; sleep 0.1; done
  for r in opengl software-x11; do
    driver=${r%-x11}
    accel=1
    [ "$r" = software-x11 ] && accel=0
    DISPLAY=":$(cat "$out/display-$size")" PWB_XSERVER_PID=$big SDL_RENDER_DRIVER=$driver \
      SDL_FRAMEBUFFER_ACCELERATION=$accel SDL_RENDER_BATCHING=1 SDL_AUDIODRIVER=dummy \
      "$bin/bench/pulsewake-bench-scenes" --present "$size" --rounds $rounds --block $block \
      >"$out/present-$size-$r.txt" 2>"$out/present-$size-$r.err" || true
    grep '^|' "$out/present-$size-$r.txt" | sed "s/^| $driver |/| $r |/" ||
      echo "| $r | $size | failed: $(tail -n 1 "$out/present-$size-$r.err") | | | | | | |"
  done
  kill "$big" 2>/dev/null || true
  wait "$big" 2>/dev/null || true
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
