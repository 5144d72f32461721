#!/usr/bin/env bash
# The page's start cover, web/cover.webp, is the title screen as the game draws it now, pixel for
# pixel (tools/web-cover.sh --check against a fresh draw by the build's pulsewake-title-shot): a
# change to the title screen that leaves the cover behind fails here. A copy with one pixel changed
# must fail the same check.
# needs: python3-pil (Debian's python3)
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
export PULSEWAKE_BUILD_DIR=${PULSEWAKE_BUILD_DIR:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

out=$(bash tools/web-cover.sh --check 2>&1); status=$?
echo "$out"
[ $status -eq 77 ] && pw_skip "$out"
[ $status -eq 0 ] || pw_fail "web/cover.webp is not the title as the game draws it (bash tools/web-cover.sh)"

/usr/bin/python3 - web/cover.webp "$tmp/changed.webp" <<'PY' || pw_fail "could not change a copy of the cover"
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert('RGB')
r, g, b = picture.getpixel((320, 240))
picture.putpixel((320, 240), (r ^ 8, g, b))
picture.save(sys.argv[2], 'WEBP', lossless=True, quality=100)
PY
out=$(bash tools/web-cover.sh --check "$tmp/changed.webp" 2>&1); status=$?
echo "$out"
[ $status -eq 1 ] || pw_fail "a cover with one pixel changed passed the check (exit $status)"
grep -q 'in 1 pixels' <<<"$out" || pw_fail "the check did not count the one pixel changed"
echo "web cover: ok"
