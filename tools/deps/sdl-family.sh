#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and FreeType as static libraries for
# WebAssembly or 64-bit Windows, from Debian's own source packages at pinned versions,
# and caches the result outside the checkout.
#
#   prefix=$(bash tools/deps/sdl-family.sh web | tail -1)       # or: windows
#
# The last line of standard output is the install prefix; progress goes to standard
# error. A second run finds the prefix's stamp and returns at once.
#
# Cache (PULSEWAKE_DEPS_CACHE, default ~/.cache/pulsewake-deps):
#   src/                       Debian source packages (.dsc, .orig.tar.*, .debian.tar.*)
#   <target>-<key>/            the install prefix; <key> is a hash of this script, the
#                              toolchain file and the compiler package's version
#   <target>-<key>/.complete   stamp: present only on a finished prefix (poll for it)
#   logs/<target>-<key>/*.log  configure/build/install log of each library
# A prefix is built as <prefix>.tmp and renamed when complete, so an interrupted run
# never leaves a prefix that looks finished (a rerun keeps the libraries it had installed);
# a lock serialises concurrent runs: a second caller waits, then finds the stamp.
# Any change to a non-comment line here (or in the toolchain file or checks/) is a new
# key, so a full rebuild: keep consumer-specific settings out of this script.
#
# checks/<compiler package>-<version>/libsdl2.cmake answers SDL's ~300 configure checks
# (each is a compile and link; with emcc several seconds), passed with cmake -C: a cold
# web build drops from 36 to 10 minutes on this machine, and the archives come out byte
# for byte the same. A compiler of another version finds no file and runs the checks; each
# run writes what they found to logs/<target>-<key>/<lib>.checks.cmake, the file's form.
#
# What is in a prefix
#   lib/libSDL2.a libSDL2_image.a libSDL2_mixer.a libSDL2_ttf.a libfreetype.a
#   lib/libSDL2main.a (SDL's WinMain on windows; empty on the web)
#   include/SDL2/*.h  include/freetype2/
#   lib/pkgconfig/*.pc          relocatable (prefix=${pcfiledir}/../..)
#   lib/cmake/{SDL2,SDL2_image,SDL2_mixer,SDL2_ttf,freetype}/   CMake package configs
#   share/licenses/<lib>/       licence texts that must ship with a binary (see below)
#   share/pulsewake-deps/       toolchain file used (windows), versions, consumer notes
# Features: SDL2_image loads PNG only (stb_image; no libpng, no other formats, no
# saving); SDL2_mixer plays MP3 only (dr_mp3; no WAVE/OGG/FLAC/MOD/MIDI/Opus music;
# Mix_LoadWAV of .wav chunks still works through SDL itself); SDL2_ttf uses FreeType
# without HarfBuzz; FreeType without zlib, bzip2, libpng, HarfBuzz, Brotli.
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
#     SDL2_ttf's config finds FreeType in the prefix itself.) The cross root path is
#     needed because both toolchains search only their target's trees.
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
# Licences (copied into <prefix>/share/licenses/<lib>/, from the unpacked sources):
#   SDL2 2.26.5         zlib                LICENSE.txt. Pieces compiled in carry their own
#                       permissive notices (src/libm SunPro, src/render/SDL_yuv_sw.c,
#                       src/stdlib/SDL_qsort.c, hidapi under BSD-3 on windows): ship
#                       debian/copyright, which quotes them all (the Haiku LGPL file and the
#                       GPL-3 hidapi option are not used)
#   SDL2_image 2.6.3    zlib                LICENSE.txt
#     stb_image         public domain / MIT stb_image.h, end of file ("This software is
#                                           available under 2 licenses")
#   SDL2_mixer 2.6.2    zlib                LICENSE.txt
#     dr_mp3            public domain (Unlicense) / MIT-0   src/codecs/dr_libs/LICENSE
#   SDL2_ttf 2.20.1     zlib                LICENSE.txt
#   FreeType 2.12.1     FTL or GPLv2 (we take the FTL: it asks for a credit line in the
#                       documentation)      LICENSE.TXT, docs/FTL.TXT, docs/GPLv2.TXT
#   Each library's debian/copyright is copied too, as debian-copyright.
#
# Needs root for apt (installs emscripten or the MinGW-w64 -posix compilers, cmake,
# ninja-build, dpkg-dev; adds a deb-src entry if there is none).
set -euo pipefail

target=${1:-}
case "$target" in
  web|windows) ;;
  *) echo "usage: $0 web|windows" >&2; exit 2 ;;
esac

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${PULSEWAKE_DEPS_CACHE:-$HOME/.cache/pulsewake-deps}
toolchain=$here/mingw-w64-x86_64.cmake

# Debian source package = exact Debian version. Bump together with the Linux packages.
sources=(
  "libsdl2=2.26.5+dfsg-1"
  "libsdl2-image=2.6.3+dfsg-1"
  "libsdl2-mixer=2.6.2+dfsg-2"
  "libsdl2-ttf=2.20.1+dfsg-2"
  "freetype=2.12.1+dfsg-5+deb12u4"
)

log() { echo "sdl-family[$target]: $*" >&2; }
die() { log "error: $*"; exit 1; }

export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# Debian's emcc runs on Debian's python; a version manager's shim on PATH costs a fork per call.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

if [ "$target" = web ]; then
  compiler_pkg=emscripten
  tools_pkgs=(emscripten cmake ninja-build dpkg-dev xz-utils)
else
  compiler_pkg=gcc-mingw-w64-x86-64-posix
  tools_pkgs=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
              mingw-w64-x86-64-dev cmake ninja-build dpkg-dev xz-utils)
fi

# ---- cached? ----------------------------------------------------------------------
compiler_version() { dpkg-query -W -f='${Version}' "$compiler_pkg" 2>/dev/null || true; }
checks_dir() { echo "$here/checks/$compiler_pkg-$(compiler_version)"; }
make_key() { # comment lines do not count: editing the notes does not rebuild
  { grep -v '^[[:space:]]*#' "${BASH_SOURCE[0]}"
    [ "$target" = windows ] && grep -v '^[[:space:]]*#' "$toolchain"
    echo "$compiler_pkg $(compiler_version)"
    cat "$(checks_dir)"/*.cmake 2>/dev/null || true
  } | sha256sum | cut -c1-12
}
key=$(make_key)
prefix=$cache/$target-$key
if [ -f "$prefix/.complete" ]; then
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi

# ---- tools ------------------------------------------------------------------------
apt_get() { apt-get -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3 "$@"; }
apt_updated=
apt_update() {
  [ -n "$apt_updated" ] && return 0
  log "apt-get update"
  apt_get update -qq >&2 || die "apt-get update failed"
  apt_updated=1
}
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${tools_pkgs[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  if ! as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >&2; then
    apt_update
    as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >&2 \
      || die "could not install ${missing[*]}"
  fi
  # The compiler version is part of the key: it may have just changed.
  key=$(make_key); prefix=$cache/$target-$key
  if [ -f "$prefix/.complete" ]; then log "cached: $prefix"; echo "$prefix"; exit 0; fi
fi

# One build per prefix at a time; a second caller waits and then finds the stamp.
mkdir -p "$cache/src" "$cache/logs"
exec 9>"$cache/$target-$key.lock"
if ! flock -n 9; then
  log "another run is building $prefix; waiting for it"
  flock 9
fi
if [ -f "$prefix/.complete" ]; then log "cached: $prefix"; echo "$prefix"; exit 0; fi

# ---- sources ----------------------------------------------------------------------
dsc_of() { # name=version -> cache/src/name_upstreamversion-debianrevision.dsc (epoch-free)
  local name=${1%%=*} version=${1#*=}
  echo "$cache/src/${name}_${version#*:}.dsc"
}
have_sources=1
for s in "${sources[@]}"; do
  dsc=$(dsc_of "$s")
  if [ ! -f "$dsc" ]; then have_sources=; break; fi
  # every file the .dsc names must be there (dpkg-source -x checks their hashes)
  while read -r f; do
    [ -f "$cache/src/$f" ] || { have_sources=; break 2; }
  done < <(sed -n '/^Files:/,/^[^ ]/{/^ /{s/.* //;p}}' "$dsc")
done
if [ -z "$have_sources" ]; then
  # apt-get source checks each file against the signed index of a deb-src entry.
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    [ -f /etc/apt/sources.list.d/debian.sources ] \
      || die "no deb-src entry and no /etc/apt/sources.list.d/debian.sources to copy one from"
    log "adding /etc/apt/sources.list.d/debian-src.sources"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | as_root tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    apt_update
  fi
  offers() { # name=version: does apt know that source version? (no grep -q: pipefail)
    apt-cache showsrc "${1%%=*}" 2>/dev/null | grep -Fx "Version: ${1#*=}" >/dev/null
  }
  for s in "${sources[@]}"; do
    if ! offers "$s"; then
      apt_update
      offers "$s" || die "Debian no longer offers source $s (see: apt-cache showsrc ${s%%=*}); update the pin in $0"
    fi
  done
  log "fetching Debian sources: ${sources[*]}"
  (cd "$cache/src" && apt-get -o APT::Sandbox::User=root source --download-only -qq "${sources[@]}") >&2 \
    || die "apt-get source failed"
fi

# ---- build ------------------------------------------------------------------------
logdir=$cache/logs/$target-$key
stage=$prefix.tmp     # becomes $prefix when complete
work=$prefix.build    # sources and build trees; a killed run's leftovers go on the next run
# A run that stopped part way left $stage with a .built-<lib> mark per library it
# installed; the same key means the same script, so those are kept and not rebuilt.
rm -rf "$work"
mkdir -p "$logdir" "$work" "$stage"
trap 'rm -rf "$work"' EXIT

run_logged() { # name cmd... : output to the library's log, tail on failure
  local name=$1; shift
  if ! "$@" >>"$logdir/$name.log" 2>&1; then
    log "FAILED: $name (log: $logdir/$name.log); last lines:"
    tail -n 40 "$logdir/$name.log" >&2
    exit 1
  fi
}

declare -A srcdir
for s in "${sources[@]}"; do
  name=${s%%=*}
  log "unpacking $name"
  run_logged unpack dpkg-source --no-copy -x "$(dsc_of "$s")" "$work/$name"
  srcdir[$name]=$work/$name
done

jobs=$(nproc)
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_INSTALL_LIBDIR=lib
        -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage"
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
if [ "$target" = web ]; then
  configure=(emcmake cmake)
else
  configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain")
fi
# Source paths (asserts keep __FILE__) must not name this machine's cache in a shipped binary.
export CFLAGS="${CFLAGS:+$CFLAGS }-ffile-prefix-map=$work=/build" CXXFLAGS="${CXXFLAGS:+$CXXFLAGS }-ffile-prefix-map=$work=/build"
# Only the prefix being built is visible to pkg-config, never the build machine's .pc files.
export PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig PKG_CONFIG_PATH=

build_lib() { # name cmake-args...
  local name=$1; shift
  if [ -f "$stage/.built-$name" ]; then log "$name: installed by an earlier, unfinished run"; return; fi
  rm -f "$logdir/$name.log"
  local seed=() start=$SECONDS
  [ -f "$(checks_dir)/$name.cmake" ] && seed=(-C "$(checks_dir)/$name.cmake")
  log "building $name${seed:+ (configure checks answered from ${seed[1]#"$here"/})}"
  run_logged "$name" nice -n 5 "${configure[@]}" "${seed[@]}" -S "${srcdir[$name]}" -B "$work/build-$name" "${common[@]}" "$@"
  # What the checks found, in the form checks/ takes (to refresh it, copy from here).
  sed -nE 's/^((HAVE|CMAKE_HAVE)_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS):INTERNAL=(.*)$/set(\1 "\3" CACHE INTERNAL "")/p' \
    "$work/build-$name/CMakeCache.txt" > "$logdir/$name.checks.cmake"
  run_logged "$name" nice -n 5 cmake --build "$work/build-$name" -j "$jobs"
  run_logged "$name" cmake --install "$work/build-$name"
  touch "$stage/.built-$name"
  log "built $name in $((SECONDS - start)) s"
}

if [ "$target" = web ]; then
  sdl_args=(-DSDL_THREADS=OFF)   # no -pthread: works without cross-origin isolation
else
  sdl_args=()
fi
# SDL2_test too: the game draws its first "Please wait..." with SDL's small test font.
build_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=ON -DSDL_TESTS=OFF "${sdl_args[@]}"

build_lib freetype \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

build_lib libsdl2-image \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

build_lib libsdl2-mixer \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF

build_lib libsdl2-ttf \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

# ---- licences ---------------------------------------------------------------------
lic=$stage/share/licenses
copy_licence() { # dir-name source-package file...
  local dest=$lic/$1 src=${srcdir[$2]}; shift 2
  mkdir -p "$dest"
  for f in "$@"; do cp "$src/$f" "$dest/"; done
}
copy_licence SDL2 libsdl2 LICENSE.txt
copy_licence SDL2_image libsdl2-image LICENSE.txt
copy_licence SDL2_mixer libsdl2-mixer LICENSE.txt
copy_licence SDL2_ttf libsdl2-ttf LICENSE.txt
copy_licence freetype freetype LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT
for pair in SDL2:libsdl2 SDL2_image:libsdl2-image SDL2_mixer:libsdl2-mixer SDL2_ttf:libsdl2-ttf freetype:freetype; do
  cp "${srcdir[${pair#*:}]}/debian/copyright" "$lic/${pair%%:*}/debian-copyright"
done
mkdir -p "$lic/dr_mp3" "$lic/stb_image"
cp "${srcdir[libsdl2-mixer]}/src/codecs/dr_libs/LICENSE" "$lic/dr_mp3/LICENSE"
sed -n '/^This software is available under 2 licenses/,/^\*\//p' \
  "${srcdir[libsdl2-image]}/stb_image.h" | sed '$d' > "$lic/stb_image/LICENSE"
[ -s "$lic/stb_image/LICENSE" ] || die "stb_image licence text not found"

# ---- make the prefix relocatable and usable -----------------------------------------
mkdir -p "$stage/share/pulsewake-deps"
# SDL2_image, SDL2_mixer and SDL2_ttf install a .pc file only for shared builds.
upstream_version() { # source name -> upstream version (2.6.3 from 2.6.3+dfsg-1)
  local s v
  for s in "${sources[@]}"; do [ "${s%%=*}" = "$1" ] && { v=${s#*=}; echo "${v%%+*}"; }; done
}
write_pc() { # name description source requires requires.private
  cat > "$stage/lib/pkgconfig/$1.pc" <<PC
prefix=\${pcfiledir}/../..
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $(upstream_version "$3")
Requires: $4
Requires.private: $5
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL2
PC
}
write_pc SDL2_image "image loading for SDL2: PNG through stb_image" libsdl2-image sdl2 ""
write_pc SDL2_mixer "audio mixer for SDL2: MP3 through dr_mp3" libsdl2-mixer sdl2 ""
write_pc SDL2_ttf "TrueType/OpenType text for SDL2 on FreeType" libsdl2-ttf sdl2 freetype2
for pc in "$stage"/lib/pkgconfig/*.pc; do
  sed -i "s|^prefix=.*|prefix=\${pcfiledir}/../..|" "$pc"
  sed -i "s|$stage|\${prefix}|g" "$pc"
  if [ "$target" = web ]; then
    # Full archive paths: emcc maps -lSDL2_mixer to its downloading port.
    sed -i -E '/^Libs/ s#-l(SDL2main|SDL2_image|SDL2_mixer|SDL2_ttf|SDL2|freetype)\b#${libdir}/lib\1.a#g' "$pc"
  fi
done
if [ "$target" = web ]; then
  # SDL's web audio calls two emscripten runtime functions that emcc drops unless asked
  # for (emscripten's own SDL port asks the same way). A file, so no '$' meets a shell.
  funcs=$stage/share/pulsewake-deps/emscripten-sdl2-funcs.json
  echo '["$autoResumeAudioContext", "$dynCall"]' > "$funcs"
  grep -q DEFAULT_LIBRARY_FUNCS_TO_INCLUDE "$stage/lib/pkgconfig/sdl2.pc" || sed -i \
    '/^Libs:/ s|$| -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${prefix}/share/pulsewake-deps/emscripten-sdl2-funcs.json|' \
    "$stage/lib/pkgconfig/sdl2.pc"
  cat > "$stage/lib/cmake/SDL2/pulsewake-emscripten.cmake" <<'CM'
get_filename_component(_pw_funcs "${CMAKE_CURRENT_LIST_DIR}/../../../share/pulsewake-deps/emscripten-sdl2-funcs.json" ABSOLUTE)
set_property(TARGET SDL2::SDL2-static APPEND PROPERTY
  INTERFACE_LINK_OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_pw_funcs}")
unset(_pw_funcs)
CM
  grep -q pulsewake-emscripten "$stage/lib/cmake/SDL2/SDL2Config.cmake" \
    || echo 'include("${CMAKE_CURRENT_LIST_DIR}/pulsewake-emscripten.cmake")' >> "$stage/lib/cmake/SDL2/SDL2Config.cmake"
fi
# SDL2_image's config asks for libpng even when stb_image decodes PNG.
sed -i 's/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
  "$stage/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
# Anything else that names the staging path (CMake configs, sdl2-config) gets the final one.
{ grep -rlIF "$stage" "$stage" || true; } | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done

printf '%s\n' "${sources[@]}" "$compiler_pkg=$(compiler_version)" > "$stage/share/pulsewake-deps/versions.txt"
[ "$target" = windows ] && cp "$toolchain" "$stage/share/pulsewake-deps/"
sed -n '/^# How a consumer uses it/,/^# Licences/p' "${BASH_SOURCE[0]}" | sed '$d' \
  > "$stage/share/pulsewake-deps/USAGE.txt"

for a in SDL2 SDL2_test SDL2_image SDL2_mixer SDL2_ttf freetype; do
  [ -f "$stage/lib/lib$a.a" ] || die "lib$a.a missing from the install"
done

# ---- commit ------------------------------------------------------------------------
rm -f "$stage"/.built-*
date -u +%Y-%m-%dT%H:%M:%SZ > "$stage/.complete"
rm -rf "$prefix"   # a leftover without a stamp, never a finished one (checked above)
mv -T "$stage" "$prefix"
log "done: $prefix"
echo "$prefix"
