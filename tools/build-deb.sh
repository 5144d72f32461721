#!/usr/bin/env bash
# Builds the Debian package: dist/pulsewake_<version>_<arch>.deb (the version from pw_version). The
# game is built by the deb preset in build-deb/ (Release, with Debian's hardening flags),
# installed into a staging tree with Debian's paths for games (the launcher /usr/games/pulsewake,
# the game in /usr/lib/games/pulsewake, the data in /usr/share/games/pulsewake), given a manual
# page, a copyright file in Debian's machine-readable format and a changelog, and packed by
# dpkg-deb with every file owned by root. Depends comes from the binary (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play deb
. tools/lib/env.sh
umask 022

root=$(pwd)
build=$root/build-deb
stage=$build/stage
mkdir -p "$build" dist

# Debian's own compiler and linker flags (hardening: stack protector, fortify, relro, bindnow),
# given on every configure: flags from the environment count only in a new build folder.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake --preset deb \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
nice -n 5 cmake --build --preset deb -j"$(nproc)" --target pulsewake

version=$(pw_version)
arch=$(dpkg --print-architecture)
deb=dist/pulsewake_${version}_${arch}.deb

rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --strip >/dev/null
strip --remove-section=.comment --remove-section=.note "$stage/usr/lib/games/pulsewake/pulsewake"
gzip -9n "$stage/usr/share/man/man6/pulsewake.6"

# The changelog's date is the last commit's, so the same checkout packs the same package.
when=$(git log -1 --format=%ct 2>/dev/null || date +%s)
doc=$stage/usr/share/doc/pulsewake
mkdir -p "$doc"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(LC_ALL=C date -u -R -d "@$when")/" \
  packaging/deb/changelog.in | gzip -9n >"$doc/changelog.gz"

# copyright: the game under Expat, then the font's own stanzas from its licence file (our copy of
# Debian's fonts-mplus copyright), narrowed to the one file we ship.
{
  cat packaging/deb/copyright-header
  echo
  echo "Files: *"
  echo "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE | head -n 1)"
  echo "License: Expat"
  sed -n '/^Permission is hereby granted/,$p' LICENSE | sed -e 's/^$/./' -e 's/^/ /'
  echo
  awk '
    /^Files: debian\// { skip = 1 }            # the font packaging'"'"'s own files: not shipped
    /^Files: \*$/ { print "Files: data/smart_font.otf"; header_done = 1; next }
    /^$/ { if (!skip && header_done) print; skip = 0; next }
    header_done && !skip { print }
  ' data/LICENSE-font.txt
} >"$doc/copyright"

# The control file: what the binary links decides Depends.
mkdir -p "$build/shlibdeps/debian" "$stage/DEBIAN"
printf 'Source: pulsewake\n\nPackage: pulsewake\nArchitecture: any\n' >"$build/shlibdeps/debian/control"
depends=$(cd "$build/shlibdeps" &&
  dpkg-shlibdeps -O -e"$stage/usr/lib/games/pulsewake/pulsewake" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" packaging/deb/control.in >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)

SOURCE_DATE_EPOCH=$when dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb ($(du -k "$deb" | cut -f1) KiB; Depends: $depends)"
