# shellcheck shell=bash
# Shared by the build and test scripts: the one place that installs missing Debian packages (the
# groups of them are named in tools/install-deps.sh), the one place that lets Debian's emscripten
# find its node modules, and the one reader of the game's version. Source it; it sets nothing by
# itself.
#
#   . tools/lib/env.sh
#   pw_need_packages cmake ninja-build   # installs whichever are missing (apt, as root or sudo)
#   pw_node_path                         # NODE_PATH gains /usr/share/nodejs (and EMSDK_PYTHON)
#   version=$(pw_version)                # 1.0: the version in project() of CMakeLists.txt

# pw_need_packages PKG...: only what is missing is installed, so a prepared machine pays nothing
# and never needs the network. A first install that fails is retried after `apt-get update`
# (the local lists may name files the archive no longer has).
pw_need_packages() {
  local p missing=()
  for p in "$@"; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3)
  echo "Installing: ${missing[*]}" >&2
  if ! "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" >&2; then
    "${apt[@]}" update -q >&2 || { echo "apt-get update failed" >&2; return 1; }
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}" >&2 \
      || { echo "could not install: ${missing[*]}" >&2; return 1; }
  fi
}

# pw_node_path: Debian's emcc needs node modules (acorn, ...) from /usr/share/nodejs, which a node
# from another build does not search. Debian's emcc also runs on Debian's python: a version
# manager's shim on PATH would cost a fork per call.
pw_node_path() {
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs ;;
  esac
  export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
}

# pw_version: the game's version, from project() in the top CMakeLists.txt, where CMake reads it
# too; every package and the page take theirs from there.
pw_version() {
  local top v
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  v=$(sed -n 's/^project(pulsewake VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$top/CMakeLists.txt")
  [ -n "$v" ] || { echo "pw_version: no 'project(pulsewake VERSION x.y ...)' in $top/CMakeLists.txt" >&2; return 1; }
  echo "$v"
}
