#!/usr/bin/env bash
# Regenerates every file in data/ from the tools in this folder.
#
#   tools/regenerate-data.sh          rewrite the files in data/
#   tools/regenerate-data.sh --check  regenerate into a temporary folder and
#                                     compare byte for byte with data/
#
# Pictures: tools/pulsewake_draw.cpp. Music: tools/pulsewake_synth.cpp renders
# WAV, Debian's lame encodes it (CBR 160 kbit/s, with the LAME header that
# lets SDL_mixer loop without a gap). Font: Debian's fonts-mplus face cut down by
# Debian's fonttools (fontTools.subset) to the characters of the game's own texts, as
# tools/game_texts.py finds them in src/; its licence copied beside it.
# data/CREDITS.md is written by hand and is not touched.
#
# Same command, same bytes, as long as the toolchain is the same: g++ and
# glibc's libm (the synthesizer's floating point), zlib (PNG compression),
# lame 3.100 (its version is stamped into every MP3), fonts-mplus and fonttools.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mode=write
case "${1:-}" in
    "") ;;
    --check) mode=check ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

font_src=/usr/share/fonts/opentype/mplus/Mplus1-SemiBold.otf
font_licence=/usr/share/doc/fonts-mplus/copyright

bash "$root/tools/install-deps.sh" data
case "$(lame --version | head -n 1)" in
    *"version 3.100 "*) ;;
    *) echo "note: lame is not 3.100; the MP3 files will differ in bytes (the encoder stamps its version)" >&2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The data preset builds the two generators alone (build-data/, -O2, no SDL needed).
(cd "$root" && cmake --preset data >/dev/null && cmake --build --preset data -j"$(nproc)" \
    --target pulsewake-draw pulsewake-synth >/dev/null)
draw=$root/build-data/tools/pulsewake-draw
synth=$root/build-data/tools/pulsewake-synth

if [ "$mode" = write ]; then out="$root/data"; else out="$work/data"; fi
mkdir -p "$out/img" "$out/bgm" "$work/wav"

"$draw" "$out"

# Two synthesizer processes at a time: each renders its own tracks.
"$synth" "$work/wav" title game_hard game_cantclear &
"$synth" "$work/wav" game_easy game_normal game_extra &
wait %1 && wait %2

pids=()
for wav in "$work"/wav/*.wav; do
    name=$(basename "$wav" .wav)
    lame --quiet -b 160 -q 2 "$wav" "$out/bgm/$name.mp3" &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

# Only the glyphs the game draws, everything else of the face kept as it is: its hints (the game
# draws with FreeType's hinting), its kerning and other layout features, its names, and the box
# drawn for a character it lacks. No timestamps are rewritten, so the bytes repeat.
/usr/bin/python3 "$root/tools/game_texts.py" --chars > "$work/chars.txt"
/usr/bin/python3 -m fontTools.subset "$font_src" --text-file="$work/chars.txt" --output-file="$out/smart_font.otf" \
    --layout-features='*' --name-IDs='*' --name-languages='*' --name-legacy \
    --notdef-outline --notdef-glyph --glyph-names
cp "$font_licence" "$out/LICENSE-font.txt"

if [ "$mode" = check ]; then
    status=0
    for f in logo.png img/grid.png img/character.png img/crosshair.png \
             bgm/title.mp3 bgm/game_easy.mp3 bgm/game_normal.mp3 bgm/game_hard.mp3 \
             bgm/game_extra.mp3 bgm/game_cantclear.mp3 smart_font.otf LICENSE-font.txt; do
        if cmp -s "$out/$f" "$root/data/$f"; then
            echo "same      data/$f"
        else
            echo "DIFFERENT data/$f"
            status=1
        fi
    done
    exit $status
fi
echo "data/ regenerated"
