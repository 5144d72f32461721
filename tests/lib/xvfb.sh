# shellcheck shell=bash
# needs: xvfb xdotool imagemagick x11-utils python3-xlib openbox
#
# Helpers for the tests that drive the real game binary on a virtual X server. Source it from a
# test script (it is not a test itself):
#
#   source tests/lib/xvfb.sh
#   xvfb_start                 # or: xvfb_start --wm  (openbox: focus, full screen)
#   xvfb_spawn "$PULSEWAKE_BIN" ; pid=$XVFB_LAST_PID
#   win=$(xvfb_wait_window Pulsewake 15)
#   xvfb_screenshot "$win" shot.png
#   xvfb_close_window "$win" ; xvfb_wait_exit "$pid" 10 ; status=$?
#
# Everything started through these helpers is killed by the EXIT trap they install, and their
# scratch folder removed, however the test ends.

XVFB_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/lib/check.sh
source "$XVFB_LIB_DIR/check.sh"
# shellcheck source=tests/lib/display.sh
source "$XVFB_LIB_DIR/display.sh"
XVFB_PIDS=()
XVFB_TMP=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-xvfb.XXXXXX")
XVFB_LAST_PID=
# Debian's own interpreter, the one python3-xlib installs into (a python3 earlier on PATH, from a
# version manager for instance, does not see it).
if [[ -x /usr/bin/python3 ]]; then XVFB_PY=/usr/bin/python3; else XVFB_PY=python3; fi

xvfb_log() { echo "[$(date +%H:%M:%S)] $*" >&2; }


# Kills a process started here and the children it made, by their ids.
xvfb_kill_tree() {
  local pid=$1 signal=${2:-KILL} child
  for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do xvfb_kill_tree "$child" "$signal"; done
  kill -"$signal" "$pid" 2>/dev/null
}

# Kills what the helpers started (the game's message box runs in a child process that ignores
# SIGTERM, hence the SIGKILL after a short grace) and removes the scratch folder.
xvfb_cleanup() {
  local pid
  for ((i = ${#XVFB_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${XVFB_PIDS[i]}
    kill -TERM "$pid" 2>/dev/null
  done
  sleep 0.2
  for pid in "${XVFB_PIDS[@]}"; do xvfb_kill_tree "$pid" KILL; done
  for pid in "${XVFB_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  XVFB_PIDS=()
  rm -rf "$XVFB_TMP"
}
trap xvfb_cleanup EXIT

xvfb_track() { XVFB_PIDS+=("$1"); }

# Checks that the tools these helpers call are installed; names the Debian packages if not.
xvfb_require_tools() {
  local missing=()
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v xdotool >/dev/null || missing+=(xdotool)
  command -v import >/dev/null || missing+=(imagemagick)
  command -v xwininfo >/dev/null || missing+=(x11-utils)
  "$XVFB_PY" -c 'import Xlib' 2>/dev/null || missing+=(python3-xlib)
  if [[ " $* " == *" --wm "* ]]; then command -v openbox >/dev/null || missing+=(openbox); fi
  ((${#missing[@]} == 0)) || pw_fail "missing tools; install: apt-get install ${missing[*]}" >&2
}

# Starts the test display (tests/lib/display.sh) and exports DISPLAY. --wm also starts openbox, for
# focus and full screen; --screen WxH sets the screen's size (1024x768 otherwise).
xvfb_start() {
  xvfb_require_tools "$@"
  local pid
  pw_display_start "$XVFB_TMP" "$@" || pw_fail "$PW_DISPLAY_ERROR" >&2
  for pid in $(cat "$XVFB_TMP/display.pids"); do xvfb_track "$pid"; done
  xvfb_log "Xvfb on $DISPLAY"
  if [[ " $* " == *" --wm "* ]]; then xvfb_log "openbox running"; fi
}

# Runs a command in the background with its output in $XVFB_TMP/<name>.out and .err, tracked for
# cleanup. XVFB_LAST_PID is its process id. Use: xvfb_spawn NAME [--cwd DIR] COMMAND ARGS...
xvfb_spawn() {
  local name=$1
  shift
  local dir=.
  if [[ $1 == --cwd ]]; then
    dir=$2
    shift 2
  fi
  (cd "$dir" && exec "$@") >"$XVFB_TMP/$name.out" 2>"$XVFB_TMP/$name.err" &
  XVFB_LAST_PID=$!
  xvfb_track "$XVFB_LAST_PID"
}

xvfb_stderr_of() { cat "$XVFB_TMP/$1.err"; }

# The ids of top-level windows whose name is exactly NAME, from `xwininfo -root -tree` (which also
# shows names stored only as UTF-8, unlike `xdotool search --name`).
xvfb_window_ids() {
  local name=$1
  xwininfo -root -tree 2>/dev/null | awk -v want="\"$name\":" 'index($0, want) { print $1 }'
}

xvfb_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Prints the id of the viewable window named NAME once that id has stayed the same for a moment
# (SDL may destroy its first window and make another of the same name while it sets up OpenGL).
# Fails after TIMEOUT seconds (default 15).
xvfb_wait_window() {
  local name=$1 timeout=${2:-15}
  local deadline=$((SECONDS + timeout)) last= steady=0 id
  while ((SECONDS < deadline)); do
    id=$(xvfb_window_ids "$name" | tail -n 1)
    if [[ -n $id ]] && xvfb_viewable "$id"; then
      if [[ $id == "$last" ]]; then
        steady=$((steady + 1))
        if ((steady >= 3)); then
          echo "$id"
          return 0
        fi
      else
        last=$id
        steady=0
      fi
    else
      last=
      steady=0
    fi
    sleep 0.2
  done
  xvfb_log "no stable viewable window named \"$name\" within ${timeout}s"
  return 1
}

# Width and height of a window, "640x480".
xvfb_window_size() {
  xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}

# Screenshot of a window as PNG. `import` on a window that has just gone can hang and hold the X
# server, so it runs under a timeout.
xvfb_screenshot() {
  local id=$1 file=$2
  timeout 10 import -window "$id" "png:$file" 2>/dev/null
}

# The brightest channel value anywhere in an image, 0..255: 0 means the picture is all black.
xvfb_image_max() {
  convert "$1" -colorspace RGB -format '%[fx:int(255*maxima)]' info: 2>/dev/null
}

# Closes a window as a window manager's close button does (WM_DELETE_WINDOW).
xvfb_close_window() { "$XVFB_PY" "$XVFB_LIB_DIR/wm_delete.py" "$1"; }

# A real press and release at (X, Y) of the window ID (or of the screen without ID), 0.1 s apart, so
# a game that polls the buttons once a pass sees the button down.
xvfb_click() {
  local x=$1 y=$2 id=${3:-}
  if [[ -n $id ]]; then
    xdotool mousemove --window "$id" "$x" "$y"
  else
    xdotool mousemove "$x" "$y"
  fi
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

# Waits up to TIMEOUT seconds for the message box titled TITLE (default "Process Abort!") and prints
# its window id.
xvfb_wait_box() {
  local title=${1:-Process Abort!} timeout=${2:-15}
  local deadline=$((SECONDS + timeout)) id
  while ((SECONDS < deadline)); do
    id=$(xvfb_window_ids "$title" | tail -n 1)
    if [[ -n $id ]] && xvfb_viewable "$id"; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Presses Return in the box: its only button is the default one.
xvfb_dismiss_box() { xdotool key --window "$1" Return; }

# True while PID still runs. A finished child stays a zombie until waited for, and kill -0 still
# succeeds on it; but a zombie leader whose other threads still run (Wine's main thread ends before
# the process does) has not finished.
xvfb_running() {
  kill -0 "$1" 2>/dev/null || return 1
  [[ $(ps -o stat= -p "$1" 2>/dev/null) == Z* ]] || return 0
  local threads=(/proc/"$1"/task/*)
  ((${#threads[@]} > 1))
}

# Waits up to TIMEOUT seconds for a background process started here to end; returns its exit
# status, or 124 if it is still running then, having killed it unless --keep was given.
xvfb_wait_exit() {
  local pid=$1 timeout=${2:-10} keep=${3:-}
  local deadline=$((SECONDS + timeout))
  while xvfb_running "$pid" && ((SECONDS < deadline)); do sleep 0.1; done
  if xvfb_running "$pid"; then
    [[ $keep == --keep ]] && return 124
    xvfb_kill_tree "$pid" KILL
    wait "$pid" 2>/dev/null
    return 124
  fi
  wait "$pid"
}
