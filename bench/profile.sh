#!/usr/bin/env bash
# Profiles the heaviest pass (the mission on CantClear) with callgrind: software renderer presenting
# through X11 shared memory, draw batching off so each draw call's cost lands on the game function
# that made it. Needs DISPLAY (run.sh --profile gives it its Xvfb) and a build in build-release/ (the release preset).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-$(mktemp -d /tmp/pulsewake-profile.XXXXXX)}
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_RENDER_BATCHING=0 SDL_AUDIODRIVER=dummy \
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
  build-release/bench/pulsewake-bench-scenes --rounds 1 --block 30 --only mission >/dev/null 2>"$out/callgrind.log"
echo "Inclusive cost of the game's and SDL's entry points (the run is almost all mission passes):"
echo '```'
callgrind_annotate --inclusive=yes "$out/callgrind.out" 2>/dev/null |
  grep -E 'RunMission|DrawField|DrawPulses|UpdateUI|DrawPlayer|platform::|SDL_Render|TTF_Render|SDL_CreateTexture' |
  grep -v -E 'StartWindow|LoadPicture|LoadSound|CreateFontFace|RegisterFontFile|ShutDown' |
  sed -E 's/ \[[^]]*\]$//; s/\?\?\?://' | head -20
echo '```'
echo "Exclusive cost, top functions:"
echo '```'
callgrind_annotate "$out/callgrind.out" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '3,12p' |
  sed -E 's/\?\?\?://'
echo '```'
