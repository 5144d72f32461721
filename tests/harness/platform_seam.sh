#!/usr/bin/env bash
# No file under src/platform/ includes a header of the game's folders, and the build says so, on a
# clean copy of the sources (the tracked files only):
#  - as they are, the sources configure and the build's check (the target platform_seam) passes;
#  - a game header included by a platform file of another target (web/), or reached by a path up
#    out of src/platform/ (headless/), stops the configure, naming both files;
#  - one added to a file of a configured tree fails the build, naming the file, before the platform
#    compiles.
# needs: cmake, git, libgtest-dev, Debian's SDL2 development packages
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
# shellcheck source=tests/lib/copies.sh
source tests/lib/copies.sh
pw_need cmake git
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || pw_skip "not a git checkout: no tracked files to copy"

pw_copies seam
seam() {  # seam NAME: builds the check alone in a configured copy, its output in $work/NAME.build.log
    (cd "$work/$1" && cmake --build build --target platform_seam) >"$work/$1.build.log" 2>&1
}
export CMAKE_GENERATOR="Unix Makefiles"

# --- As they are ------------------------------------------------------------------------------------
fresh ok
configure ok || { cat "$work/ok.log"; pw_fail "the sources as they are do not configure"; }
seam ok || { cat "$work/ok.build.log"; pw_fail "the build's check fails on the sources as they are"; }
echo "ok: the sources as they are configure, and the build's check passes"

# --- At configure time --------------------------------------------------------------------------------
fresh bad
loop=src/platform/web/loop.cpp
twin=src/platform/headless/headless.h
[ -f "$work/bad/$loop" ] && [ -f "$work/bad/$twin" ] || pw_fail "no $loop or $twin to change"
sed -i '0,/^#include "platform\/platform.h"/s//#include "scenes\/scene_controller.h"\n&/' "$work/bad/$loop"
grep -q '^#include "scenes/scene_controller.h"' "$work/bad/$loop" || pw_fail "could not add the include to $loop"
printf '#include "../../share/watch.h"\n' >>"$work/bad/$twin"
configure bad && pw_fail "configured with $loop including scenes/scene_controller.h"
for named in "$loop: #include \"scenes/scene_controller.h\"" "$twin: #include \"../../share/watch.h\""; do
    grep -qF "$named" "$work/bad.log" || { cat "$work/bad.log"; pw_fail "the configure's message does not name $named"; }
done
echo "ok: a game header in a platform file stops the configure, naming the file (another target's too)"

# --- At build time, in a tree already configured --------------------------------------------------------
draw=src/platform/sdl/draw.cpp
[ -f "$work/ok/$draw" ] || pw_fail "no $draw to change"
printf '#include "app/geometry.h"\n' >>"$work/ok/$draw"
seam ok && pw_fail "the build's check passed with $draw including app/geometry.h"
grep -qF "$draw: #include \"app/geometry.h\"" "$work/ok.build.log" ||
    { cat "$work/ok.build.log"; pw_fail "the build's message does not name $draw"; }
# The platform waits for the check: the SDL library's build stops at it.
(cd "$work/ok" && cmake --build build --target platform_sdl) >"$work/ok.sdl.log" 2>&1 &&
    pw_fail "the SDL platform library built with $draw including app/geometry.h"
grep -qF "$draw: #include \"app/geometry.h\"" "$work/ok.sdl.log" ||
    { tail -n 30 "$work/ok.sdl.log"; pw_fail "building the SDL platform did not stop at the check"; }
echo "ok: a game header added after the configure fails the build, naming the file"
echo "PASS"
