#!/usr/bin/env bash
# Makes the installed page's icons, web/icon-192.png and web/icon-512.png, from the game's own icon
# (packaging/pulsewake.svg) on the page's black: run it again whenever that icon changes, and
# commit the result. Needs Debian's librsvg2-bin (rsvg-convert).
#
#   bash tools/web-icons.sh           # writes the two icons
#   bash tools/web-icons.sh --check   # exit 1 when the committed icons differ from a fresh render
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib/env.sh
pw_need_packages librsvg2-bin
check=${1:-}
status=0
for size in 192 512; do
  out=web/icon-$size.png
  fresh=$(mktemp)
  rsvg-convert --width "$size" --height "$size" --background-color '#000000' \
    packaging/pulsewake.svg >"$fresh"
  if [ "$check" = --check ]; then
    cmp -s "$fresh" "$out" || { echo "web-icons: $out is not the render of packaging/pulsewake.svg" >&2; status=1; }
    rm -f "$fresh"
  else
    mv "$fresh" "$out"
    chmod 644 "$out"
    echo "web-icons: $out"
  fi
done
exit "$status"
