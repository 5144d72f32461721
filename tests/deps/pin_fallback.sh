#!/usr/bin/env bash
# The dependency build survives Debian replacing a pinned revision, and caches per library.
# On a copy of tools/deps with the FreeType row pinned to a Debian revision the archive does
# not have, with a cache of its own, it builds FreeType alone for Windows:
#   - the build succeeds with the archive's revision of the same upstream version, says
#     which, and records it (cache, versions.txt, the licence folder);
#   - a second run is a cache hit; a change to another library's row leaves FreeType's
#     build cached; a change to FreeType's own row does not.
# Needs Debian's archive on the network (apt-get source) and the MinGW-w64 compilers.
#
#   bash tests/deps/pin_fallback.sh
# Exit 0 pass, 1 fail, 77 skipped (under CI=true a skip is a failure).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/lib/check.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-pin.XXXXXX")
trap 'rm -rf "$work"' EXIT

[ "$(dpkg-query -W -f='${Status}' gcc-mingw-w64-x86-64-posix 2>/dev/null)" = "install ok installed" ] \
  || pw_skip "the MinGW-w64 compilers are not installed (bash tools/install-deps.sh windows)"
pw_need cmake ninja dpkg-source
# The archive's host, as apt would reach it.
uri=$(apt-get -o APT::Sandbox::User=root source --print-uris freetype 2>/dev/null | grep -o "'https\?://[^']*'" | head -n 1 | tr -d "'") || true
[ -n "$uri" ] || pw_skip "apt knows no source of freetype (no deb-src entry; bash tools/deps/sdl-family.sh adds one)"
host=${uri#*://}; host=${host%%/*}
port=80; [[ $uri == https* ]] && port=443
timeout 10 bash -c "exec 3<>/dev/tcp/${host%:*}/$port" 2>/dev/null \
  || pw_skip "Debian's archive ($host) is not reachable from here"

bogus=2.12.1+dfsg-5+deb12u999
mkdir -p "$work/tools"
cp -r tools/deps tools/lib "$work/tools/"
script=$work/tools/deps/sdl-family.sh
grep -q '^row freetype package=freetype pin=2.12.1+dfsg ' "$script" || pw_fail "no FreeType row pinned to upstream 2.12.1+dfsg in tools/deps/sdl-family.sh"
sed -i "s/^row freetype package=freetype pin=[^ ]*/row freetype package=freetype pin=$bogus/" "$script"
export PULSEWAKE_DEPS_CACHE=$work/cache
unset PULSEWAKE_DEPS_CACHED_ONLY

echo "-- FreeType pinned to $bogus, which the archive does not have"
bash "$script" windows freetype >"$work/out" 2>"$work/err" || { tail -n 30 "$work/err"; pw_fail "the build failed"; }
cat "$work/err"
prefix=$(tail -n 1 "$work/out")
[ -f "$prefix/.complete" ] && [ -f "$prefix/lib/libfreetype.a" ] || pw_fail "no complete prefix with libfreetype.a: '$prefix'"
case "$prefix" in "$work/cache/"*) ;; *) pw_fail "the prefix $prefix is not in the test's own cache" ;; esac
used=$(sed -n 's/^freetype=//p' "$prefix/share/pulsewake-deps/versions.txt")
[ -n "$used" ] || pw_fail "versions.txt names no FreeType revision"
[ "$used" != "$bogus" ] || pw_fail "claims to have built the revision the archive does not have"
[ "${used%-*}" = 2.12.1+dfsg ] || pw_fail "built $used, not the pinned upstream version 2.12.1+dfsg"
apt-cache showsrc freetype | grep -Fx "Version: $used" >/dev/null || pw_fail "built $used, which apt does not offer"
grep -F "no longer offers freetype $bogus" "$work/err" | grep -F "$used" >/dev/null \
  || pw_fail "the build did not say it took $used instead of $bogus"
grep -Fq "$used" "$prefix/share/licenses/freetype/DEBIAN-SOURCE" || pw_fail "the licence folder does not record $used"
grep -Fxq "$used" "$work"/cache/windows/freetype-*/.revision || pw_fail "the cache does not record $used"

echo "-- again: a cache hit"
bash "$script" windows freetype >"$work/out2" 2>"$work/err2" || pw_fail "the second run failed"
[ "$(tail -n 1 "$work/out2")" = "$prefix" ] || pw_fail "the second run gave another prefix"
grep -q "cached: $prefix" "$work/err2" || pw_fail "the second run did not find the cached prefix"

cached() { PULSEWAKE_DEPS_CACHED_ONLY=1 bash "$script" windows freetype >/dev/null 2>&1; }
echo "-- another library's row changed: FreeType stays built"
sed -i 's/^row libsdl2 package=libsdl2 pin=[^ ]*/& note=edited/' "$script"
grep -q '^row libsdl2 .* note=edited' "$script" || pw_fail "could not edit the SDL2 row of the copy"
rm -rf "$prefix"   # the merged prefix goes; FreeType's own cache folder must be enough
bash "$script" windows freetype >"$work/out3" 2>"$work/err3" || pw_fail "the run after the SDL2 edit failed"
grep -q "freetype: cached" "$work/err3" || { cat "$work/err3"; pw_fail "FreeType was rebuilt after an edit to SDL2's row"; }
echo "-- FreeType's own row changed: it is no longer built"
sed -i 's/^row freetype package=freetype pin=[^ ]*/& note=edited/' "$script"
grep -q '^row freetype .* note=edited' "$script" || pw_fail "could not edit the FreeType row of the copy"

if cached; then pw_fail "an edit to FreeType's row still found FreeType's old build"; fi
echo "PASS: FreeType built from $used when pinned to $bogus; cache per library"
