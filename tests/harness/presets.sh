#!/usr/bin/env bash
# The build configurations, from a clean copy of the sources (the tracked files only, so nothing a
# local build left behind helps): the presets are exactly linux, sanitize, release, deb, data, web
# and windows (test presets linux and sanitize); data configures the generators of data/ alone;
# each other one configures and finds the SDL family through the libraries' own CMake package
# configs; the game's link line holds what its target needs (SDL2_test, the four libraries, the
# web's function list once, no SDL2main); the release ones build no tests and the deb one installs
# into Debian's paths; a cross preset without a usable prefix stops with a message naming it. The
# scripts configure only through the presets, install packages only through tools/install-deps.sh,
# and read the version the way CMake does.
# needs: cmake, git; for the cross presets emscripten, the MinGW-w64 compilers and the SDL family
# prefixes the web and Windows builds used (read from build-web/ and build-windows/, or given as
# PULSEWAKE_WEB_DEPS_PREFIX and PULSEWAKE_WINDOWS_DEPS_PREFIX).
set -u
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tests/lib/check.sh
source tests/lib/check.sh
# shellcheck source=tests/lib/copies.sh
source tests/lib/copies.sh
pw_need cmake git
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || pw_skip "not a git checkout: no tracked files to copy"

pw_copies presets
fresh src
src=$work/src
# Only what each case gives: no prefix from the caller's environment, the generator whose files
# are read below.
unset PULSEWAKE_DEPS_PREFIX
export CMAKE_GENERATOR="Unix Makefiles"

# --- The presets' names ----------------------------------------------------------------------------
names() { (cd "$src" && cmake "--list-presets=$1") | sed -n 's/^ *"\([^"]*\)".*/\1/p' | sort | tr '\n' ' '; }
for kind in configure build; do
    got=$(names $kind)
    [ "$got" = "data deb linux release sanitize web windows " ] ||
        pw_fail "$kind presets are '$got', not data deb linux release sanitize web windows"
done
got=$(names test)
[ "$got" = "linux sanitize " ] || pw_fail "test presets are '$got', not linux sanitize"
echo "ok: presets linux, sanitize, release, deb, data, web, windows; test presets linux, sanitize"

# --- The data preset: the generators alone, without the game ------------------------------------------
(cd "$src" && cmake --preset data -B "$work/build-data") >"$work/data.log" 2>&1 ||
    { cat "$work/data.log"; pw_fail "the data preset does not configure from a clean copy"; }
(cd "$work/build-data" && cmake --build . --target help) | grep -q 'pulsewake-synth' ||
    pw_fail "the data preset has no pulsewake-synth target"
(cd "$work/build-data" && cmake --build . --target help) | grep -qE '^\.\.\. pulsewake$' &&
    pw_fail "the data preset configures the game too"
echo "ok: the data preset configures the generators of data/ alone"

# --- Every build tree comes from a preset, every package from the one installer ---------------------
# (tools/deps/ builds other projects' sources, not the game: not checked.)
hand=$(cd "$src" && grep -nE 'cmake +(-S|-B)|cmake .* -B ' tools/*.sh bench/*.sh)
[ -z "$hand" ] || pw_fail "a script configures a build tree by hand, not through a preset: $hand"
installs=$(cd "$src" && grep -nE 'install +(-[a-z]+ +)*-y' tools/*.sh tools/lib/*.sh bench/*.sh | grep -v '^tools/lib/env\.sh:')
[ -z "$installs" ] || pw_fail "a script installs packages itself, not through tools/install-deps.sh: $installs"
echo "ok: the scripts configure through presets and install through tools/install-deps.sh"

# --- Each preset configures and links the game with its own libraries ------------------------------
cached_prefix() {  # cached_prefix BUILD_DIR: the SDL family prefix that build was configured with
    sed -n 's/^PULSEWAKE_DEPS_PREFIX:PATH=//p' "$1/CMakeCache.txt" 2>/dev/null
}
web_prefix=${PULSEWAKE_WEB_DEPS_PREFIX:-$(cached_prefix build-web)}
windows_prefix=${PULSEWAKE_WINDOWS_DEPS_PREFIX:-$(cached_prefix build-windows)}

# preset | prefix | words the game's link line must hold | words it must not hold
# (@P@ stands for the prefix; patterns are grep -E)
cases=(
    "linux||/libSDL2_test\.a /libSDL2_ttf\.so /libSDL2_mixer\.so /libSDL2_image\.so /libSDL2\.so|-fsanitize SDL2main"
    "sanitize||-fsanitize=address,undefined /libSDL2_test\.a /libSDL2\.so|SDL2main"
    "release||/libSDL2_ttf\.so /libSDL2_mixer\.so /libSDL2_image\.so /libSDL2\.so|-fsanitize SDL2main"
    "deb||/libSDL2_ttf\.so /libSDL2_mixer\.so /libSDL2_image\.so /libSDL2\.so|-fsanitize SDL2main"
    "web|$web_prefix|@P@/lib/libSDL2\.a @P@/lib/libSDL2_test\.a @P@/lib/libSDL2_ttf\.a @P@/lib/libSDL2_mixer\.a @P@/lib/libSDL2_image\.a @P@/lib/libfreetype\.a|SDL2main -sUSE_SDL -lSDL2"
    "windows|$windows_prefix|@P@/lib/libSDL2\.a @P@/lib/libSDL2_test\.a @P@/lib/libSDL2_ttf\.a @P@/lib/libSDL2_mixer\.a @P@/lib/libSDL2_image\.a @P@/lib/libfreetype\.a -static -mwindows|SDL2main -lmingw32"
)
ran=0
for row in "${cases[@]}"; do
    IFS='|' read -r preset prefix musts must_nots <<<"$row"
    case $preset in
    web)
        command -v emcc >/dev/null || { echo "not run: $preset (no emscripten)"; continue; }
        [ -n "$prefix" ] || { echo "not run: $preset (no SDL family prefix: bash tools/build-web.sh)"; continue; } ;;
    windows)
        command -v x86_64-w64-mingw32-g++-posix >/dev/null || { echo "not run: $preset (no MinGW-w64)"; continue; }
        [ -n "$prefix" ] || { echo "not run: $preset (no SDL family prefix: bash tools/build-windows.sh)"; continue; } ;;
    esac
    build=$work/build-$preset
    args=(--preset "$preset" -B "$build")
    [ -n "$prefix" ] && args+=("-DPULSEWAKE_DEPS_PREFIX=$prefix")
    (cd "$src" && NODE_PATH=/usr/share/nodejs cmake "${args[@]}") >"$work/$preset.log" 2>&1 ||
        { cat "$work/$preset.log"; pw_fail "the $preset preset does not configure from a clean copy"; }
    [ -f "$build/CMakeFiles/pulsewake.dir/link.txt" ] || pw_fail "$preset: no link command for the game"
    # The command and the response files it names (emcc's libraries are passed in one).
    link=$work/$preset.link
    (cd "$build" && cat CMakeFiles/pulsewake.dir/link.txt &&
        for rsp in $(grep -o '@CMakeFiles/[^ ]*' CMakeFiles/pulsewake.dir/link.txt); do cat "${rsp#@}"; echo; done) |
        tr '\n' ' ' >"$link" || pw_fail "$preset: cannot read the game's link command"
    for want in $musts; do
        grep -qE -- "${want//@P@/$prefix}" "$link" || pw_fail "$preset: the game's link line lacks '${want//@P@/$prefix}': $(cat "$link")"
    done
    for unwanted in $must_nots; do
        ! grep -qE -- "(^| )${unwanted}" "$link" || pw_fail "$preset: the game's link line has '$unwanted': $(cat "$link")"
    done
    if [ "$preset" = web ]; then
        # SDL's web audio dies without emscripten's two helpers: named once, by the prefix's SDL2.
        count=$(grep -o -- '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@[^ ]*' "$link" | sort -u | wc -l)
        [ "$count" -eq 1 ] || pw_fail "web: $count function lists on the game's link line, not 1"
        list=$(grep -o -- '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@[^ ]*' "$link" | head -n 1 | cut -d@ -f2-)
        for fn in autoResumeAudioContext dynCall; do
            grep -qF "\$$fn" "$list" || pw_fail "web: $list does not keep \$$fn"
        done
    fi
    cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
    case $preset in
    release|deb)
        [ "$(cache CMAKE_BUILD_TYPE)" = Release ] || pw_fail "$preset: build type '$(cache CMAKE_BUILD_TYPE)', not Release"
        [ "$(cache PULSEWAKE_TESTS)" = OFF ] || pw_fail "$preset: the tests are built" ;;
    esac
    if [ "$preset" = deb ]; then
        [ "$(cache PULSEWAKE_INSTALL_LAYOUT)" = debian ] && [ "$(cache CMAKE_INSTALL_PREFIX)" = /usr ] ||
            pw_fail "deb: installs with layout '$(cache PULSEWAKE_INSTALL_LAYOUT)' under '$(cache CMAKE_INSTALL_PREFIX)'"
    fi
    if [ "$preset" = linux ]; then
        # The version the scripts read is the one CMake gives every package.
        script_version=$(cd "$src" && bash -c '. tools/lib/env.sh && pw_version') || pw_fail "pw_version failed"
        [ "$script_version" = "$(cat "$build/version.txt")" ] ||
            pw_fail "the scripts read version '$script_version', CMake '$(cat "$build/version.txt")'"
        echo "ok: one version, $script_version, for CMake and the scripts"
    fi
    if [ "$preset" = windows ]; then
        # The game's own main() is the entry point: SDL's header must not rename it.
        ! grep -rq -- '-Dmain=' "$build/CMakeFiles/platform_sdl.dir/flags.make" "$build/CMakeFiles/pulsewake.dir/flags.make" ||
            pw_fail "windows: main is renamed by a compile flag"
    fi
    echo "ok: $preset configures from a clean copy and links its own SDL family"
    if [ -n "$prefix" ]; then
        # Configured again with another prefix (the same libraries under another path), the game
        # links that one's, not the libraries the first configure found.
        ln -s "$prefix" "$work/other-$preset-prefix"
        (cd "$src" && NODE_PATH=/usr/share/nodejs cmake "${args[@]}" "-DPULSEWAKE_DEPS_PREFIX=$work/other-$preset-prefix") \
            >"$work/$preset.again.log" 2>&1 || { cat "$work/$preset.again.log"; pw_fail "$preset: no configure with another prefix"; }
        (cd "$build" && cat CMakeFiles/pulsewake.dir/link.txt &&
            for rsp in $(grep -o '@CMakeFiles/[^ ]*' CMakeFiles/pulsewake.dir/link.txt); do cat "${rsp#@}"; echo; done) |
            tr '\n' ' ' >"$work/$preset.again"
        grep -qF "$work/other-$preset-prefix/lib/libSDL2.a" "$work/$preset.again" ||
            pw_fail "$preset: configured with another prefix, the game still links $(grep -o '[^ "]*libSDL2\.a' "$work/$preset.again")"
        echo "ok: $preset follows a changed PULSEWAKE_DEPS_PREFIX"
    fi
    ran=$((ran + 1))
done

# --- A cross preset without a usable prefix says so --------------------------------------------------
# preset | -D given | what the message must name
errors=(
    "windows||PULSEWAKE_DEPS_PREFIX"
    "windows|-DPULSEWAKE_DEPS_PREFIX=$work/nowhere|$work/nowhere"
    "web|-DPULSEWAKE_DEPS_PREFIX=$work/nowhere|$work/nowhere"
)
for row in "${errors[@]}"; do
    IFS='|' read -r preset define named <<<"$row"
    case $preset in
    web) command -v emcc >/dev/null || { echo "not run: $preset error case (no emscripten)"; continue; } ;;
    windows) command -v x86_64-w64-mingw32-g++-posix >/dev/null || { echo "not run: $preset error case (no MinGW-w64)"; continue; } ;;
    esac
    build=$work/bad-$ran
    ran=$((ran + 1))
    args=(--preset "$preset" -B "$build")
    [ -n "$define" ] && args+=("$define")
    if (cd "$src" && NODE_PATH=/usr/share/nodejs cmake "${args[@]}") >"$work/bad.log" 2>&1; then
        pw_fail "the $preset preset configured with '${define:-no prefix}'"
    fi
    grep -qF -- "$named" "$work/bad.log" || { cat "$work/bad.log"; pw_fail "$preset with '${define:-no prefix}': the message does not name $named"; }
    echo "ok: $preset with '${define:-no prefix}' stops and names $named"
done

# The native presets always run; a cross one that could not is a skip, not a pass.
[ -f "$work/web.link" ] && [ -f "$work/windows.link" ] ||
    pw_skip "the native presets passed; a cross preset could not run (see above)"
echo "PASS"
