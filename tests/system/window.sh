#!/usr/bin/env bash
# needs: xvfb xdotool imagemagick x11-utils python3-xlib openbox
#
# The real game binary on a virtual X server, started from the repository root:
#  1. a window titled "Pulsewake", 640x480, appears and the logo fades in from black;
#     closing the window as a window manager does (WM_DELETE_WINDOW) ends the game with status 0;
#  2. with "full" under a window manager it covers the whole screen, shows the pointer (the game
#     is aimed with the mouse alone) and closes the same way;
#  3. started in an empty folder it shows the "Process Abort!" box and, once that is dismissed,
#     ends with status 1;
#  4. started with no display at all it ends with status 1 and says why on standard error.
# PULSEWAKE_BIN is the game binary (CTest sets it).
set -u

ROOT=$(pwd)
# shellcheck source=tests/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/xvfb.sh"

BIN=${PULSEWAKE_BIN:-}
[[ -n $BIN && -x $BIN ]] || pw_fail "PULSEWAKE_BIN does not name the game binary (got '$BIN')" >&2
BIN=$(realpath "$BIN")
[[ -d $ROOT/data ]] || pw_fail "run from the repository root (no data/ in $ROOT)" >&2

game_errors() {
  echo "--- game's standard error:" >&2
  xvfb_stderr_of "$1" | tail -n 20 >&2
}

# The brightest value of the window area x, y, w, h (drawing-area pixels) in a screenshot of the
# whole screen: the root window never goes away, so this is safe while the game window may still
# be replaced.
area_max() {
  local id=$1 x=$2 y=$3 w=$4 h=$5 file=$XVFB_TMP/area.png
  local geometry wx wy
  geometry=$(xwininfo -id "$id" 2>/dev/null) || return 1
  wx=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$geometry")
  wy=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$geometry")
  timeout 10 import -window root -crop "${w}x${h}+$((wx + x))+$((wy + y))" +repage "png:$file" 2>/dev/null ||
    return 1
  xvfb_image_max "$file"
}

xvfb_start

# --- 1. Window, logo fade-in, close -------------------------------------------------------------
xvfb_log "1. windowed start from the repository root"
xvfb_spawn windowed "$BIN"
game=$XVFB_LAST_PID

have_logo=1
for f in data/logo.png data/smart_font.otf data/bgm/title.mp3; do
  [[ -f $f ]] || have_logo=0
done
if ((have_logo)); then
  # Follow the logo's area (100x100 at 270, 190) from the moment a window exists: it starts
  # invisible and grows brighter for two seconds. Faded in: clearly bright, and clearly brighter
  # than it was seen before.
  samples=()
  faded_in=0
  lowest=999
  deadline=$((SECONDS + 20))
  while ((SECONDS < deadline && !faded_in)); do
    id=$(xvfb_window_ids Pulsewake | tail -n 1)
    if [[ -n $id ]] && xvfb_viewable "$id"; then
      if v=$(area_max "$id" 270 190 100 100) && [[ -n $v ]]; then
        samples+=("$v")
        ((v < lowest)) && lowest=$v
        ((v >= 120 && v >= lowest + 60)) && faded_in=1
      fi
    fi
    kill -0 "$game" 2>/dev/null || break
    sleep 0.05
  done
  xvfb_log "logo area brightness over time: ${samples[*]:-none}"
  if ((!faded_in)); then
    game_errors windowed
    pw_fail "the logo did not fade in from black (brightness samples: ${samples[*]:-none})" >&2
  fi
else
  echo "SKIP: data/logo.png, data/smart_font.otf or data/bgm/title.mp3 absent: logo fade-in and close not checked"
fi

win=$(xvfb_wait_window Pulsewake 20) || {
  game_errors windowed
  pw_fail "no window titled Pulsewake" >&2
}
size=$(xvfb_window_size "$win")
[[ $size == 640x480 ]] || pw_fail "window is $size, not 640x480" >&2
xvfb_log "window $win is $size"

if ((have_logo)); then
  xvfb_close_window "$win" || pw_fail "could not send WM_DELETE_WINDOW" >&2
  xvfb_wait_exit "$game" 10
  status=$?
  if ((status != 0)); then
    game_errors windowed
    pw_fail "closing the window ended the game with status $status, not 0" >&2
  fi
  xvfb_log "closed with status 0"
else
  xvfb_kill_tree "$game" KILL
  wait "$game" 2>/dev/null
fi

# --- 2. Full screen under a window manager ------------------------------------------------------
if ((have_logo)); then
  xvfb_log "2. full screen under openbox"
  xvfb_cleanup
  XVFB_TMP=$(mktemp -d "${TMPDIR:-/tmp}/pulsewake-xvfb.XXXXXX")
  xvfb_start --wm
  xvfb_spawn full "$BIN" full
  game=$XVFB_LAST_PID
  win=$(xvfb_wait_window Pulsewake 20) || {
    game_errors full
    pw_fail "no full-screen window" >&2
  }
  # The window manager may need a moment to grow the window to the screen.
  for ((i = 0; i < 30; i++)); do
    size=$(xvfb_window_size "$win")
    [[ $size == 1024x768 ]] && break
    sleep 0.1
  done
  [[ $size == 1024x768 ]] || pw_fail "full screen window is $size, not the screen's 1024x768" >&2
  # The game is aimed with the mouse alone: over the full-screen game the pointer must be drawn.
  # XFixes hands back the cursor image the server shows at the pointer; a hidden cursor is an image
  # with no opaque pixel.
  xdotool mousemove 512 384
  for ((i = 0; i < 20; i++)); do
    pointer=$("$XVFB_PY" - <<'PY'
import sys
from Xlib import X, display
d = display.Display()
d.xfixes_query_version()
under = d.screen().root.query_pointer()
img = d.xfixes_get_cursor_image(d.screen().root)
lit = sum(1 for p in img.cursor_image if p >> 24)
# The pointer must be over the game's window (or a child of it) for its cursor to be the one shown.
top = under.child
print(f"{lit} {img.width}x{img.height} {'over' if top != X.NONE else 'off'}")
PY
)
    [[ ${pointer%% *} -gt 0 ]] 2>/dev/null && break
    sleep 0.1
  done
  xvfb_log "pointer over the full screen: $pointer (opaque pixels, size, over the window)"
  [[ ${pointer%% *} -gt 0 && $pointer == *over ]] 2>/dev/null ||
    pw_fail "no pointer shows over the full-screen game (cursor image: $pointer)" >&2
  xvfb_close_window "$win" || pw_fail "could not send WM_DELETE_WINDOW" >&2
  xvfb_wait_exit "$game" 10
  status=$?
  ((status == 0)) || {
    game_errors full
    pw_fail "closing full screen ended with status $status" >&2
  }
  xvfb_log "full screen covered 1024x768 and closed with status 0"
fi

# --- 3. No data: the abort box ------------------------------------------------------------------
xvfb_log "3. started in an empty folder"
empty=$(mktemp -d "$XVFB_TMP/empty.XXXXXX")
xvfb_spawn empty --cwd "$empty" "$BIN"
game=$XVFB_LAST_PID
box=$(xvfb_wait_box "Process Abort!" 20) || {
  game_errors empty
  pw_fail "no \" >&2Process Abort!\" box"
}
xvfb_log "box $box shown; dismissing it"
# A busy machine may map the box before it listens for keys: press Return again until it goes.
for ((try = 0; try < 8; try++)); do
  sleep 0.3
  xvfb_dismiss_box "$box" 2>/dev/null
  xvfb_wait_exit "$game" 3 --keep
  status=$?
  ((status != 124)) && break
done
((status != 124)) || xvfb_wait_exit "$game" 1
((status == 1)) || {
  game_errors empty
  pw_fail "after the box the game ended with status $status, not 1" >&2
}
[[ -s $XVFB_TMP/empty.err ]] || pw_fail "the abort left nothing on standard error" >&2
xvfb_log "box dismissed, status 1"

# --- 4. No display --------------------------------------------------------------------------------
xvfb_log "4. no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$BIN" \
  >"$XVFB_TMP/nodisplay.out" 2>"$XVFB_TMP/nodisplay.err"
status=$?
((status != 124)) || pw_fail "with no display the game kept running (an invisible window?)" >&2
((status == 1)) || {
  cat "$XVFB_TMP/nodisplay.err" >&2
  pw_fail "with no display the game ended with status $status, not 1" >&2
}
grep -qi "display" "$XVFB_TMP/nodisplay.err" || {
  cat "$XVFB_TMP/nodisplay.err" >&2
  pw_fail "standard error does not say that there is no display" >&2
}
xvfb_log "no display: status 1, reason: $(grep -i display "$XVFB_TMP/nodisplay.err" | head -n 1)"

# What could not be checked without the data makes the whole test a skip, not a pass.
((have_logo)) || pw_skip "no data: the window's logo, its close and full screen were not checked"
echo "window: all checks passed"
