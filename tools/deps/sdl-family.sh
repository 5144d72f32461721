#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, FreeType and libmpg123 as static libraries
# for WebAssembly or 64-bit Windows, from Debian's own source packages at pinned upstream
# versions, and caches the result outside the checkout.
#
#   prefix=$(bash tools/deps/sdl-family.sh web | tail -1)       # or: windows
#   prefix=$(bash tools/deps/sdl-family.sh windows freetype | tail -1)   # some rows only
#
# The last line of standard output is the install prefix; progress goes to standard
# error. A second run finds the prefix's stamp and returns at once. Named rows build
# only those libraries (and what they build on) into a prefix of their own.
# PULSEWAKE_DEPS_CACHED_ONLY=1 builds and installs nothing: it prints the prefix when it
# is already built, otherwise says so and exits 3 (for tests that must not start a
# half-hour build).
# PULSEWAKE_DEPS_BUILD_TYPE (Release, the shipped build; MinSizeRel for the size benchmark,
# bench/web_size.py) is CMake's build type for every library; any other than Release keys
# folders of its own, so the shipped prefix is never replaced by it.
#
# The recipe table below has one row per library: Debian source package, pinned upstream
# version, the libraries it builds on, licence files, build flags. Everything after it is
# generic over the rows.
#
# Pins. A pin is an upstream version (2.12.1+dfsg): the build takes whatever Debian
# revision of it the archive offers (the newest), since security updates replace
# revisions and the old ones leave the archive. A pin may name a revision
# (2.12.1+dfsg-5+deb12u4): that one is used while the archive (or the cache) has it,
# otherwise the archive's, with a warning. apt-get source checks every file against
# the signed index either way. The revision used is printed, and recorded in the
# library's cache folder (.revision), in <prefix>/share/pulsewake-deps/versions.txt and
# in <prefix>/share/licenses/<lib>/DEBIAN-SOURCE.
#
# Cache (PULSEWAKE_DEPS_CACHE, default ~/.cache/pulsewake-deps):
#   src/                          Debian source packages (.dsc, .orig.tar.*, .debian.tar.*)
#   <target>/<lib>-<key>/         one library installed on its own; <key> hashes its row,
#                                 the toolchain (compiler package version, toolchain file),
#                                 the generic build steps, its answered checks and the keys
#                                 of the libraries it builds on: one changed row rebuilds
#                                 that library and those built on it, nothing else
#   <target>-<key>/               the prefix: the libraries merged; <key> hashes theirs
#   <dir>/.complete               stamp: present only on a finished folder (poll for it)
#   logs/<target>/<lib>-<key>.log configure/build/install log of each library
# Each folder is built as <dir>.tmp and renamed when complete, so an interrupted run never
# leaves one that looks finished; a lock per target serialises runs (a second caller
# waits, then finds the stamps).
#
# checks/<compiler package>-<upstream version>/<lib>.cmake answers a library's configure
# checks (SDL's ~300, each a compile and link; with emcc several seconds), passed with
# cmake -C: a cold web SDL2 drops from 36 to 10 minutes on this machine, and the archives
# come out byte for byte the same. Keyed by the compiler's upstream version (3.1.6, 12.2.0),
# so a Debian rebuild of the same compiler still finds them. A compiler of another version
# finds none: the build says so, then runs the checks; each run writes what they found to
# logs/<target>/<lib>-<key>.checks.cmake, the file's form.
#
# What is in a prefix
#   lib/libSDL2.a libSDL2_image.a libSDL2_mixer.a libSDL2_ttf.a libfreetype.a libmpg123.a
#   lib/libSDL2main.a (SDL's WinMain on windows; empty on the web)
#   include/SDL2/*.h  include/freetype2/  include/mpg123.h
#   lib/pkgconfig/*.pc          relocatable (prefix=${pcfiledir}/../..)
#   lib/cmake/{SDL2,SDL2_image,SDL2_mixer,SDL2_ttf,freetype,mpg123}/   CMake package configs
#   share/licenses/<lib>/       licence texts that must ship with a binary (see below)
#   share/pulsewake-deps/       toolchain file used (windows), versions, consumer notes
# Features: SDL2_image loads PNG only (stb_image; no libpng, no other formats, no
# saving); SDL2_mixer plays MP3 only, through libmpg123 linked in statically (as Debian's
# Linux SDL_mixer decodes it: it honours the LAME header's encoder delay and padding, so a
# looped track has no gap; no WAVE/OGG/FLAC/MOD/MIDI/Opus music; Mix_LoadWAV of .wav chunks
# still works through SDL itself); SDL2_ttf uses FreeType without HarfBuzz; FreeType
# without zlib, bzip2, libpng, HarfBuzz, Brotli; libmpg123 is the decoder alone (no
# libout123, no output modules, no network).
#
# How a consumer uses it
#   CMake, web:
#     NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web \
#       -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
#   CMake, windows:
#     cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=tools/deps/mingw-w64-x86_64.cmake \
#       -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
#   then (both): find_package(SDL2 REQUIRED CONFIG) find_package(SDL2_image REQUIRED CONFIG)
#     find_package(SDL2_mixer REQUIRED CONFIG) find_package(SDL2_ttf REQUIRED CONFIG)
#     target_link_libraries(game PRIVATE SDL2_ttf::SDL2_ttf-static SDL2_mixer::SDL2_mixer-static
#       SDL2_image::SDL2_image-static SDL2::SDL2main SDL2::SDL2-static)
#     (Only the -static target names exist; SDL2::SDL2 is an alias of SDL2::SDL2-static.
#     SDL2::SDL2main is empty on the web; on Windows it brings SDL's WinMain (use
#     add_executable(game WIN32 ...) for a program without a console window); leave it
#     out with SDL_MAIN_HANDLED. Windows: add target_link_options(game PRIVATE -static)
#     so no MinGW runtime DLL (libwinpthread, libgcc, libstdc++) is needed.
#     SDL2_ttf's config finds FreeType, and SDL2_mixer's finds libmpg123, in the prefix
#     itself.) The cross root path is needed because both toolchains search only their
#     target's trees.
#   pkg-config (both targets):
#     PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --static --cflags --libs \
#       SDL2_ttf SDL2_mixer SDL2_image sdl2
#     web: the .pc files name each archive by full path (never -lSDL2_mixer: emcc turns
#     that flag into -sUSE_SDL_MIXER=2, its own download-from-the-internet port). Do
#     not pass -sUSE_SDL=2 or any -sUSE_SDL_* either. sdl2.pc (and SDL2::SDL2-static in
#     CMake) carries -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@<prefix>/share/pulsewake-deps/
#     emscripten-sdl2-funcs.json, without which SDL's audio fails at run time
#     ("autoResumeAudioContext is not defined"); if you set that setting yourself, add
#     $autoResumeAudioContext and $dynCall to your list. Under Node, link with
#     -sWASM_ASYNC_COMPILATION=0 (or -sSINGLE_FILE=1) and -sNODERAWFS=1 for files.
#     SDL is built without threads for the web (no -pthread needed).
#     windows: `sdl2` gives -Dmain=SDL_main, -lmingw32 -mwindows -lSDL2main -lSDL2 and
#     the system libs; add -static so the .exe imports only system DLLs. Add -mconsole
#     after them for a console program; with SDL_MAIN_HANDLED drop -Dmain=SDL_main and
#     -lSDL2main.
#
# Licences (copied into <prefix>/share/licenses/<lib>/ from the unpacked sources, with
# each library's debian/copyright as debian-copyright and DEBIAN-SOURCE naming the exact
# source package and revision):
#   SDL2         zlib                LICENSE.txt. Pieces compiled in carry their own
#                permissive notices (src/libm SunPro, src/render/SDL_yuv_sw.c,
#                src/stdlib/SDL_qsort.c, hidapi under BSD-3 on windows): ship
#                debian/copyright, which quotes them all (the Haiku LGPL file and the
#                GPL-3 hidapi option are not used)
#   SDL2_image   zlib                LICENSE.txt
#     stb_image  public domain / MIT stb_image.h, end of file ("This software is
#                                    available under 2 licenses")
#   SDL2_mixer   zlib                LICENSE.txt
#   SDL2_ttf     zlib                LICENSE.txt
#   FreeType     FTL or GPLv2 (we take the FTL: it asks for a credit line in the
#                documentation)      LICENSE.TXT, docs/FTL.TXT, docs/GPLv2.TXT
#   libmpg123    LGPL-2.1            COPYING (with the licence's full text), AUTHORS, and
#                README-LGPL.txt: it is linked in statically, which the LGPL allows
#                when the program's own source is available for relinking; the note
#                says where the library came from and how to relink.
#
# Needs root for apt (installs emscripten or the MinGW-w64 -posix compilers, cmake,
# ninja-build, dpkg-dev; adds a deb-src entry if there is none).
set -euo pipefail

target=${1:-}
case "$target" in
  web|windows) ;;
  *) echo "usage: $0 web|windows [LIBRARY...]" >&2; exit 2 ;;
esac
shift

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/env.sh
. "$here/../lib/env.sh"
cache=${PULSEWAKE_DEPS_CACHE:-$HOME/.cache/pulsewake-deps}
toolchain=$here/mingw-w64-x86_64.cmake

log() { echo "sdl-family[$target]: $*" >&2; }
die() { log "error: $*"; exit 1; }
# Edits a file an upstream library installed, with sed, and stops the build naming the patch
# when the edit changed nothing: upstream moved on and the pattern no longer matches.
patch_file() { # name file sed-arguments...
  local name=$1 file=$2 before; shift 2
  [ -f "$file" ] || die "patch '$name': no $file to apply it to"
  before=$(cksum < "$file")
  sed -i "$@" "$file"
  [ "$(cksum < "$file")" != "$before" ] \
    || die "patch '$name' no longer applies: its pattern matches nothing in $file"
}

# ---- recipe table -----------------------------------------------------------------
# row NAME package=DEBIAN-SOURCE pin=UPSTREAM[-REVISION] [needs="ROW..."] [subdir=DIR]
#     archives="A..." (lib/libA.a each) licence="DIR FILE[=NAME]..." [checks=slow]
#     [extra=FUNCTION] args="CMAKE-ARGS" [args_web=...] [args_windows=...]
# Bump the pins together with Debian's Linux packages (same upstream versions).
rows=()
declare -A row_text field
row() {
  local name=$1 kv; shift
  rows+=("$name")
  row_text[$name]="$*"
  for kv in "$@"; do field[$name.${kv%%=*}]=${kv#*=}; done
}
get() { echo "${field[$1.$2]:-}"; }

row libsdl2 package=libsdl2 pin=2.26.5+dfsg \
  archives="SDL2 SDL2main SDL2_test" checks=slow \
  licence="SDL2 LICENSE.txt debian/copyright=debian-copyright" \
  args="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=ON -DSDL_TESTS=OFF" \
  args_web="-DSDL_THREADS=OFF"
  # SDL2_test: the game draws its first "Please wait..." with SDL's small test font.
  # No threads on the web: no -pthread, so the page works without cross-origin isolation.

row freetype package=freetype pin=2.12.1+dfsg \
  archives="freetype" \
  licence="freetype LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT debian/copyright=debian-copyright" \
  args="-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"

# The decoder alone. The web has no SIMD decoder: mpg123 picks its generic one there.
# @deps@ in flags is this folder.
row mpg123 package=mpg123 pin=1.31.2 subdir=ports/cmake \
  archives="mpg123" extra=mpg123_extra \
  licence="mpg123 COPYING AUTHORS debian/copyright=debian-copyright" \
  args="-DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF -DUSE_MODULES=OFF -DNETWORK=OFF
        -DNO_FEATURE_REPORT=OFF -DGAPLESS=ON -DACCURATE_ROUNDING=ON" \
  args_web="-DCMAKE_PROJECT_INCLUDE=@deps@/mpg123-check-type-size.cmake"

row libsdl2-image package=libsdl2-image pin=2.6.3+dfsg needs=libsdl2 \
  archives="SDL2_image" extra=stb_image_licence \
  licence="SDL2_image LICENSE.txt debian/copyright=debian-copyright" \
  args="-DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF"

# MP3 through libmpg123 linked in (not loaded at run time), as on Linux; dr_mp3 ignores the
# LAME header, so its tracks run ~2,600 samples long and a loop has a gap at its seam.
row libsdl2-mixer package=libsdl2-mixer pin=2.6.2+dfsg needs="libsdl2 mpg123" \
  archives="SDL2_mixer" \
  licence="SDL2_mixer LICENSE.txt debian/copyright=debian-copyright" \
  args="-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
        -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=OFF -DSDL2MIXER_MP3_MPG123=ON
        -DSDL2MIXER_MP3_MPG123_SHARED=OFF"

row libsdl2-ttf package=libsdl2-ttf pin=2.20.1+dfsg needs="libsdl2 freetype" \
  archives="SDL2_ttf" \
  licence="SDL2_ttf LICENSE.txt debian/copyright=debian-copyright" \
  args="-DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF"

# Row hooks (extra=): run after the library is installed, with $src its unpacked source
# and $dest its licence folder.
stb_image_licence() {
  mkdir -p "$dest/../stb_image"
  sed -n '/^This software is available under 2 licenses/,/^\*\//p' "$src/stb_image.h" | sed '$d' \
    > "$dest/../stb_image/LICENSE"
  [ -s "$dest/../stb_image/LICENSE" ] || die "stb_image licence text not found"
}
mpg123_extra() {
  # A static libmpg123 on Windows needs shlwapi (wide-character paths); its .pc file forgets.
  if [ "$target" = windows ]; then
    sed -i 's/^Libs.private:.*/Libs.private: -lshlwapi/' "$tmp/lib/pkgconfig/libmpg123.pc"
  fi
}
# Written with the prefix (from the revision recorded in the cache), so rewording it
# rebuilds nothing.
mpg123_note() { # licence-folder revision
  cat > "$1/README-LGPL.txt" <<NOTE
libmpg123 (the MP3 decoder) is linked statically into this program.

It was built from Debian's source package mpg123, version $2 (upstream mpg123
$(get mpg123 pin), https://mpg123.de/, with Debian's patches), as a static library
with only the decoder. It is free software under the GNU Lesser General Public
License 2.1: see COPYING here for the licence's full text and AUTHORS for its authors.

The LGPL lets you replace the library with a modified version. This program's own
source is available, with the scripts that build it and libmpg123 from Debian's
sources (tools/deps/sdl-family.sh): build your libmpg123 in their place and relink.
NOTE
}

# ---- which rows, which toolchain ----------------------------------------------------
given=("$@")
wanted=("$@")
[ ${#wanted[@]} -eq 0 ] && wanted=("${rows[@]}")
for w in "${wanted[@]}"; do [ -n "${row_text[$w]+x}" ] || die "no row named '$w' (rows: ${rows[*]})"; done
# The rows to build, each after what it builds on (the table's order already is one).
declare -A take
add_row() { local d; for d in $(get "$1" needs); do add_row "$d"; done; take[$1]=1; }
for w in "${wanted[@]}"; do add_row "$w"; done
selected=()
for r in "${rows[@]}"; do [ -n "${take[$r]:-}" ] && selected+=("$r"); done

pw_node_path
if [ "$target" = web ]; then
  compiler_pkg=emscripten
  tools_pkgs=(emscripten cmake ninja-build dpkg-dev xz-utils)
else
  compiler_pkg=gcc-mingw-w64-x86-64-posix
  tools_pkgs=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
              mingw-w64-x86-64-dev cmake ninja-build dpkg-dev xz-utils)
fi
cached_only=${PULSEWAKE_DEPS_CACHED_ONLY:-}
not_cached() { log "not built: $*"; exit 3; }
if [ -n "$cached_only" ]; then
  [ "$(dpkg-query -W -f='${Status}' "$compiler_pkg" 2>/dev/null)" = "install ok installed" ] \
    || not_cached "$compiler_pkg is not installed"
else
  pw_need_packages "${tools_pkgs[@]}" || die "could not install ${tools_pkgs[*]}"
fi

compiler_version=$(dpkg-query -W -f='${Version}' "$compiler_pkg")
# Upstream version: no epoch, no Debian revision, no repack suffix (3.1.6~dfsg-5 -> 3.1.6).
upstream_of() { local v=${1#*:}; v=${v%-*}; v=${v%%[+~]dfsg*}; echo "${v%%[+~]ds*}"; }
checks_dir=$here/checks/$compiler_pkg-$(upstream_of "$compiler_version")
build_type=${PULSEWAKE_DEPS_BUILD_TYPE:-Release}
case $build_type in Release|MinSizeRel) ;; *) die "PULSEWAKE_DEPS_BUILD_TYPE is '$build_type': Release or MinSizeRel" ;; esac
toolchain_id() {
  echo "$compiler_pkg=$compiler_version"
  if [ "$target" = windows ]; then grep -v '^[[:space:]]*#' "$toolchain"; fi
  # Release adds nothing, so the keys of the shipped prefix stay as they were.
  if [ "$build_type" != Release ]; then echo "build type $build_type"; fi
}

# ---- keys -------------------------------------------------------------------------
# Bump when a change to the generic steps (build_lib, unpack_lib) changes what they install:
# every library is then rebuilt. A changed row rebuilds that row and those built on it.
build_steps=1
declare -A key_of
lib_key() {
  local name=$1 d f
  [ -n "${key_of[$name]:-}" ] && { echo "${key_of[$name]}"; return; }
  local k
  k=$( { echo "$name ${row_text[$name]}"
         declare -f "$(get "$name" extra)" 2>/dev/null || true
         toolchain_id
         echo "build steps $build_steps"
         cat "$checks_dir/$name.cmake" 2>/dev/null || true
         for f in $(grep -o '@deps@/[^ "]*' <<<"${row_text[$name]}" || true); do cat "$here/${f#@deps@/}"; done
         for d in $(get "$name" needs); do echo "needs $d $(lib_key "$d")"; done
       } | sha256sum | cut -c1-12)
  key_of[$name]=$k
  echo "$k"
}
lib_dir() { echo "$cache/$target/$1-$(lib_key "$1")"; }

# ---- sources ----------------------------------------------------------------------
# The Debian version to build for a row: the pinned revision while it can be had, else the
# newest revision of the pinned upstream version that the archive offers.
apt_updated=
apt_update() {
  [ -n "$apt_updated" ] && return 0
  log "apt-get update"
  local sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3 update -qq >&2 \
    || die "apt-get update failed"
  apt_updated=1
}
ensure_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
  [ -f /etc/apt/sources.list.d/debian.sources ] \
    || die "no deb-src entry and no /etc/apt/sources.list.d/debian.sources to copy one from"
  log "adding /etc/apt/sources.list.d/debian-src.sources"
  local sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    | "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  apt_update
}
offered() { # package upstream -> the archive's versions of that upstream, newest first
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u \
    | while read -r v; do [ "$(upstream_full "$v")" = "$2" ] && echo "$v"; done \
    | sort_debian
}
upstream_full() { local v=${1#*:}; echo "${v%-*}"; }   # 2.12.1+dfsg-5+deb12u4 -> 2.12.1+dfsg
sort_debian() { # newest first, by dpkg's rules
  local all=() v i j t
  while read -r v; do all+=("$v"); done
  for ((i = 0; i < ${#all[@]}; i++)); do
    for ((j = i + 1; j < ${#all[@]}; j++)); do
      if dpkg --compare-versions "${all[j]}" gt "${all[i]}"; then t=${all[i]}; all[i]=${all[j]}; all[j]=$t; fi
    done
  done
  [ ${#all[@]} -gt 0 ] && printf '%s\n' "${all[@]}"
  return 0
}
dsc_of() { echo "$cache/src/${1}_${2#*:}.dsc"; }   # package version (epoch-free file name)
dsc_files() { sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /{s/^ *[0-9a-f]* *[0-9]* //;p}}' "$1"; }
have_source() { # package version: the .dsc and every file it names except upstream signatures
  local dsc f; dsc=$(dsc_of "$1" "$2")
  [ -f "$dsc" ] || return 1
  while read -r f; do
    case "$f" in *.asc) continue ;; esac
    [ -f "$cache/src/$f" ] || return 1
  done < <(dsc_files "$dsc")
}
resolve_version() { # row -> Debian version to build (fetched into cache/src)
  local name=$1 pkg pin up want v
  pkg=$(get "$name" package); pin=$(get "$name" pin)
  if [[ $pin == *-* ]]; then up=${pin%-*}; want=$pin; else up=$pin; want=; fi
  if [ -n "$want" ] && have_source "$pkg" "$want"; then echo "$want"; return; fi
  ensure_deb_src
  local versions
  versions=$(offered "$pkg" "$up")
  if [ -z "$versions" ] || { [ -n "$want" ] && ! grep -Fxq -- "$want" <<<"$versions"; }; then
    apt_update
    versions=$(offered "$pkg" "$up")
  fi
  if [ -n "$want" ] && grep -Fxq -- "$want" <<<"$versions"; then
    v=$want
  elif [ -n "$versions" ]; then
    v=$(head -n 1 <<<"$versions")
    [ -n "$want" ] && log "warning: the archive no longer offers $pkg $want; taking its revision $v of upstream $up"
  else
    # Offline, or the archive moved on to another upstream version: a cached revision will do.
    v=$(cd "$cache/src" && for f in "${pkg}_${up}"-*.dsc; do [ -f "$f" ] && { f=${f#"${pkg}_"}; echo "${f%.dsc}"; }; done | sort_debian | head -n 1)
    [ -n "$v" ] && have_source "$pkg" "$v" \
      || die "Debian offers no source of $pkg at upstream $up (apt-cache showsrc $pkg: $(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | tr '\n' ' ')); update the pin in $0"
    log "warning: the archive offers no $pkg $up; using the cached source $v"
  fi
  if ! have_source "$pkg" "$v"; then
    log "fetching Debian source $pkg $v"
    # Checked against the signed index. An upstream signature (.asc) the mirror lacks is the
    # only file allowed to be missing: dpkg-source then unpacks without it (see unpack_lib).
    (cd "$cache/src" && apt-get -o APT::Sandbox::User=root source --download-only -qq "$pkg=$v") >&2 \
      || have_source "$pkg" "$v" || die "apt-get source $pkg=$v failed"
  fi
  echo "$v"
}

# ---- build ------------------------------------------------------------------------
jobs=$(nproc)
unpack_lib() { # package version dir
  local dsc; dsc=$(dsc_of "$1" "$2")
  local opt=() f
  while read -r f; do
    [ -f "$cache/src/$f" ] && continue
    log "note: the archive has no $f; unpacking $1 without that upstream signature (apt checked every other file against the signed index)" 2>&3
    opt=(--no-check)
  done < <(dsc_files "$dsc")
  dpkg-source "${opt[@]}" --no-copy -x "$dsc" "$3"
}

build_lib() { # row: builds it into its own cache folder
  local name=$1 dir tmp work logf d start=$SECONDS
  dir=$(lib_dir "$name"); tmp=$dir.tmp; work=$dir.build
  logf=$cache/logs/$target/$name-$(lib_key "$name").log
  local pkg revision; pkg=$(get "$name" package)
  revision=$(resolve_version "$name")
  log "$name: Debian source $pkg $revision"
  rm -rf "$tmp" "$work"; mkdir -p "$tmp" "$work" "$(dirname "$logf")"; : > "$logf"
  run() { "$@" >>"$logf" 2>&1 || { log "FAILED: $name (log: $logf); last lines:"; tail -n 40 "$logf" >&2; exit 1; }; }
  run unpack_lib "$pkg" "$revision" "$work/src" 3>&2
  # What it builds on, each in its own folder.
  local deps=() pcdirs=()
  for d in $(needs_all "$name"); do deps+=("$(lib_dir "$d")"); pcdirs+=("$(lib_dir "$d")/lib/pkgconfig"); done
  local joined; joined=$(IFS=';'; echo "${deps[*]:-}")
  local configure=(cmake)
  if [ "$target" = web ]; then configure=(emcmake cmake); else configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain"); fi
  local seed=()
  if [ -f "$checks_dir/$name.cmake" ]; then
    seed=(-C "$checks_dir/$name.cmake")
    log "$name: configure checks answered from ${checks_dir#"$here"/}/$name.cmake"
  elif [ "$(get "$name" checks)" = slow ]; then
    log "warning: no answered configure checks for $name with $compiler_pkg $(upstream_of "$compiler_version") (no ${checks_dir#"$here"/}/$name.cmake): running them all, which is slow (about 25 extra minutes on the web)"
  fi
  log "building $name"
  # shellcheck disable=SC2046  # the row's flags are words
  run env PKG_CONFIG_LIBDIR="$(IFS=:; echo "${pcdirs[*]:-/nonexistent}")" PKG_CONFIG_PATH= \
    CFLAGS="${CFLAGS:+$CFLAGS }-ffile-prefix-map=$work=/build" \
    CXXFLAGS="${CXXFLAGS:+$CXXFLAGS }-ffile-prefix-map=$work=/build" \
    nice -n 5 "${configure[@]}" "${seed[@]}" -S "$work/src/$(get "$name" subdir)" -B "$work/build" \
    -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_INSTALL_PREFIX="$tmp" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$joined" -DCMAKE_FIND_ROOT_PATH="$joined" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    $(get "$name" args | sed "s|@deps@|$here|g") $(get "$name" "args_$target" | sed "s|@deps@|$here|g")
  # What the checks found, in the form checks/ takes (to refresh it, copy from here).
  sed -nE 's/^((HAVE|CMAKE_HAVE)_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=(.*)$/set(\1 "\3" CACHE INTERNAL "")/p' \
    "$work/build/CMakeCache.txt" > "${logf%.log}.checks.cmake"
  run nice -n 5 cmake --build "$work/build" -j "$jobs"
  run cmake --install "$work/build"
  # Licences, and where the library came from.
  local spec dest src f
  read -r -a spec <<<"$(get "$name" licence)"
  dest=$tmp/share/licenses/${spec[0]}; src=$work/src
  mkdir -p "$dest"
  for f in "${spec[@]:1}"; do
    if [[ $f == *=* ]]; then cp "$src/${f%%=*}" "$dest/${f#*=}"; else cp "$src/$f" "$dest/"; fi
  done
  echo "Built from Debian source package $pkg, version $revision." > "$dest/DEBIAN-SOURCE"
  local hook; hook=$(get "$name" extra)
  [ -n "$hook" ] && "$hook"
  for f in $(get "$name" archives); do [ -f "$tmp/lib/lib$f.a" ] || die "$name: lib$f.a missing from its install"; done
  # The folder is about to be renamed: what names it (CMake configs, .pc files) follows.
  { grep -rlIF "$tmp" "$tmp" || true; } | while read -r f; do sed -i "s|$tmp|$dir|g" "$f"; done
  echo "$revision" > "$tmp/.revision"
  date -u +%Y-%m-%dT%H:%M:%SZ > "$tmp/.complete"
  rm -rf "$dir" "$work"   # a leftover without a stamp, never a finished one
  mv -T "$tmp" "$dir"
  log "built $name ($pkg $revision) in $((SECONDS - start)) s"
}
needs_all() { # row -> every row it builds on, directly or not (each once)
  local d e seen=" "
  for d in $(get "$1" needs); do
    for e in $(needs_all "$d") "$d"; do
      [[ $seen == *" $e "* ]] || { seen+="$e "; echo "$e"; }
    done
  done
}

# ---- the prefix -------------------------------------------------------------------
# Bump when assemble() changes what goes into a prefix.
assemble_steps=2
prefix_key=$( { echo "assemble $assemble_steps"; for r in "${selected[@]}"; do echo "$r $(lib_key "$r")"; done; } \
  | sha256sum | cut -c1-12)
if [ ${#wanted[@]} -eq ${#rows[@]} ]; then prefix=$cache/$target-$prefix_key
else prefix=$cache/$target-$(IFS=+; echo "${wanted[*]}")-$prefix_key; fi
report() { # the revisions a prefix was built from
  [ -f "$1/share/pulsewake-deps/versions.txt" ] && sed "s/^/sdl-family[$target]:   /" "$1/share/pulsewake-deps/versions.txt" >&2
  return 0
}
if [ -f "$prefix/.complete" ]; then
  log "cached: $prefix"; report "$prefix"; echo "$prefix"; exit 0
fi
[ -n "$cached_only" ] && not_cached "no $prefix (bash $0 $target${given[*]:+ ${given[*]}} builds it)
"

mkdir -p "$cache/src" "$cache/logs" "$cache/$target"
exec 9>"$cache/$target.lock"
if ! flock -n 9; then
  log "another run is building for $target; waiting for it"
  flock 9
fi
if [ -f "$prefix/.complete" ]; then log "cached: $prefix"; report "$prefix"; echo "$prefix"; exit 0; fi

for r in "${selected[@]}"; do
  if [ -f "$(lib_dir "$r")/.complete" ]; then
    log "$r: cached ($(get "$r" package) $(cat "$(lib_dir "$r")/.revision"))"
  else
    build_lib "$r"
  fi
done

assemble() { # the selected libraries' folders merged into $stage, then named $prefix
  local r f lic
  rm -rf "$stage"; mkdir -p "$stage"
  for r in "${selected[@]}"; do cp -a "$(lib_dir "$r")/." "$stage/"; done
  rm -f "$stage/.complete" "$stage/.revision"
  for r in "${selected[@]}"; do
    { grep -rlIF "$(lib_dir "$r")" "$stage" || true; } | while read -r f; do sed -i "s|$(lib_dir "$r")|$prefix|g" "$f"; done
  done
  mkdir -p "$stage/share/pulsewake-deps" "$stage/lib/pkgconfig"
  # SDL2_image, SDL2_mixer and SDL2_ttf install a .pc file only for shared builds.
  write_pc() { # name row description requires requires.private
    [ -n "${take[$2]:-}" ] || return 0
    local v; v=$(get "$2" pin)
    cat > "$stage/lib/pkgconfig/$1.pc" <<PC
prefix=\${pcfiledir}/../..
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $3
Version: ${v%%[+~-]*}
Requires: $4
Requires.private: $5
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL2
PC
  }
  write_pc SDL2_image libsdl2-image "image loading for SDL2: PNG through stb_image" sdl2 ""
  write_pc SDL2_mixer libsdl2-mixer "audio mixer for SDL2: MP3 through libmpg123" sdl2 libmpg123
  write_pc SDL2_ttf libsdl2-ttf "TrueType/OpenType text for SDL2 on FreeType" sdl2 freetype2
  for f in "$stage"/lib/pkgconfig/*.pc; do
    [ -f "$f" ] || continue
    sed -i "s|^prefix=.*|prefix=\${pcfiledir}/../..|" "$f"
    sed -i "s|$prefix|\${prefix}|g" "$f"
    if [ "$target" = web ]; then
      # Full archive paths: emcc maps -lSDL2_mixer to its downloading port.
      sed -i -E '/^Libs/ s#-l(SDL2main|SDL2_image|SDL2_mixer|SDL2_ttf|SDL2|freetype|mpg123)\b#${libdir}/lib\1.a#g' "$f"
    fi
  done
  if [ "$target" = web ]; then
    f=$(grep -lE '^Libs.*-l(SDL2main|SDL2_image|SDL2_mixer|SDL2_ttf|SDL2|freetype|mpg123)\b' "$stage"/lib/pkgconfig/*.pc || true)
    [ -z "$f" ] || die "patch 'pkg-config archive paths' left a -l flag emcc takes for its port in: $f"
  fi
  if [ "$target" = windows ] && [ -n "${take[mpg123]:-}" ]; then
    # mpg123_extra's edit, checked here so that its row's key stays as it is.
    grep -qx 'Libs.private: -lshlwapi' "$stage/lib/pkgconfig/libmpg123.pc" \
      || die "patch 'libmpg123.pc shlwapi' did not apply: no Libs.private line in libmpg123.pc"
  fi
  if [ "$target" = web ] && [ -n "${take[libsdl2]:-}" ]; then
    # SDL's web audio calls two emscripten runtime functions that emcc drops unless asked
    # for (emscripten's own SDL port asks the same way). A file, so no '$' meets a shell.
    echo '["$autoResumeAudioContext", "$dynCall"]' > "$stage/share/pulsewake-deps/emscripten-sdl2-funcs.json"
    grep -q DEFAULT_LIBRARY_FUNCS_TO_INCLUDE "$stage/lib/pkgconfig/sdl2.pc" \
      || patch_file "sdl2.pc emscripten functions" "$stage/lib/pkgconfig/sdl2.pc" \
        '/^Libs:/ s|$| -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${prefix}/share/pulsewake-deps/emscripten-sdl2-funcs.json|'
    cat > "$stage/lib/cmake/SDL2/pulsewake-emscripten.cmake" <<'CM'
get_filename_component(_pw_funcs "${CMAKE_CURRENT_LIST_DIR}/../../../share/pulsewake-deps/emscripten-sdl2-funcs.json" ABSOLUTE)
set_property(TARGET SDL2::SDL2-static APPEND PROPERTY
  INTERFACE_LINK_OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_pw_funcs}")
unset(_pw_funcs)
CM
    grep -q pulsewake-emscripten "$stage/lib/cmake/SDL2/SDL2Config.cmake" \
      || echo 'include("${CMAKE_CURRENT_LIST_DIR}/pulsewake-emscripten.cmake")' >> "$stage/lib/cmake/SDL2/SDL2Config.cmake"
  fi
  if [ -n "${take[libsdl2-image]:-}" ]; then
    # SDL2_image's config asks for libpng even when stb_image decodes PNG.
    patch_file "SDL2_image config without libpng" "$stage/lib/cmake/SDL2_image/SDL2_imageConfig.cmake" \
      's/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/'
  fi
  if [ -n "${take[libsdl2-mixer]:-}" ]; then
    # SDL2_mixer's config finds libmpg123 with a bare find_library, which knows nothing of the
    # system libraries a static libmpg123 needs (shlwapi on Windows): take mpg123's own config.
    cat > "$stage/lib/cmake/SDL2_mixer/FindMPG123.cmake" <<'CM'
find_package(mpg123 CONFIG REQUIRED PATHS "${CMAKE_CURRENT_LIST_DIR}/../mpg123"
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARGET MPG123::mpg123)
  add_library(MPG123::mpg123 INTERFACE IMPORTED)
  set_target_properties(MPG123::mpg123 PROPERTIES INTERFACE_LINK_LIBRARIES MPG123::libmpg123)
endif()
set(MPG123_FOUND TRUE)
CM
  fi
  for r in "${selected[@]}"; do
    echo "$(get "$r" package)=$(cat "$(lib_dir "$r")/.revision")"
  done > "$stage/share/pulsewake-deps/versions.txt"
  if [ -n "${take[mpg123]:-}" ]; then mpg123_note "$stage/share/licenses/mpg123" "$(cat "$(lib_dir mpg123)/.revision")"; fi
  echo "$compiler_pkg=$compiler_version" >> "$stage/share/pulsewake-deps/versions.txt"
  [ "$target" = windows ] && cp "$toolchain" "$stage/share/pulsewake-deps/"
  sed -n '/^# How a consumer uses it/,/^# Licences/p' "${BASH_SOURCE[0]}" | sed '$d' \
    > "$stage/share/pulsewake-deps/USAGE.txt"
  for lic in "$stage"/share/licenses/*/; do [ -n "$(ls -A "$lic")" ] || die "empty licence folder $lic"; done
  date -u +%Y-%m-%dT%H:%M:%SZ > "$stage/.complete"
  rm -rf "$prefix"   # a leftover without a stamp, never a finished one (checked above)
  mv -T "$stage" "$prefix"
}
stage=$prefix.tmp
assemble
log "done: $prefix, built from:"
report "$prefix"
echo "$prefix"
