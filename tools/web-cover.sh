#!/usr/bin/env bash
# Makes the page's start cover, web/cover.webp: the game's title screen as the game itself draws it
# on the SDL platform (tools/title_shot.cpp, its first ring grown to a fixed radius), stored as
# lossless WebP (a few KB). Run it again whenever the title screen changes, and commit the result.
#
#   bash tools/web-cover.sh                  # builds the tool (linux preset, build/), writes it
#   bash tools/web-cover.sh --check [FILE]   # exit 1 where the committed picture's (or FILE's)
#                                            # pixels differ from a fresh draw
#
# PULSEWAKE_BUILD_DIR names a build that has tools/pulsewake-title-shot already (the tests' own):
# nothing is built or installed then, and a missing tool or Pillow exits 77.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/env.sh
. tools/lib/env.sh
out=web/cover.webp
# The title's pass drawn: the first ring, grown from the centre, under its first credit line.
passes=120
check=${1:-}
case "$check" in
  '') ;;
  --check) out=${2:-$out} ;;
  *) echo "usage: $0 [--check [FILE]]" >&2; exit 2 ;;
esac

if [ -n "${PULSEWAKE_BUILD_DIR:-}" ]; then
  tool=$PULSEWAKE_BUILD_DIR/tools/pulsewake-title-shot
  [ -x "$tool" ] || { echo "web-cover: no $tool (build the linux preset)"; exit 77; }
  /usr/bin/python3 -c 'import PIL' 2>/dev/null ||
    { echo "web-cover: python3-pil is not installed"; exit 77; }
else
  bash tools/install-deps.sh unit
  pw_need_packages python3-pil
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target pulsewake-title-shot -j2 >/dev/null
  tool=build/tools/pulsewake-title-shot
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tool" "$work/title.png" "$passes" >/dev/null

# Lossless, so the check compares every pixel, whatever libwebp version wrote the file.
/usr/bin/python3 - "$work/title.png" "$out" "$check" <<'EOF'
import sys
from PIL import Image

drawn, out, check = sys.argv[1:]
title = Image.open(drawn).convert('RGB')
if check != '--check':
    title.save(out, 'WEBP', lossless=True, quality=100, method=6)
    print('web-cover: %s' % out)
    sys.exit(0)
try:
    kept = Image.open(out)
    kept.load()
except OSError as e:
    print('web-cover: %s does not open: %s' % (out, e))
    sys.exit(1)
if kept.format != 'WEBP' or kept.size != title.size:
    print('web-cover: %s is a %s of %dx%d, not a %dx%d WebP' % ((out, kept.format) + kept.size + title.size))
    sys.exit(1)
a, b = title.tobytes(), kept.convert('RGB').tobytes()
if a != b:
    differ = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    print('web-cover: %s differs from the title as the game draws it in %d pixels '
          '(bash tools/web-cover.sh makes it again)' % (out, differ))
    sys.exit(1)
print('web-cover: %s is the title as the game draws it' % out)
EOF
