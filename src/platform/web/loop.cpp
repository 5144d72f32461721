// The loop, the millisecond clock and the pacing "sleep" on a page.
//
// A page must hand every frame back to the browser, so the passes run on the page's frame
// callback, at the browser's own rate (60 Hz mostly). The pacing's sleep blocks nothing: it
// records when the next pass is due, and the frame callback nearest that time runs it.
//
// The game stands still, as a minimised or left window does on a desktop, while the page is hidden
// or has lost the focus: no passes, nothing presented, the music paused, and the game's clock
// stopped, so it goes on exactly where it stood instead of running late passes to catch up. A
// frame callback that comes long after the one before (the browser or the machine stalled) is
// taken as such a standstill after the fact.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/web/present.h"

namespace {

// Longer than any frame a working page drops now and then, far shorter than a game would notice
// as a pause; the game's clock does not count a gap above it.
constexpr double kStallMs = 250;

bool started = false;
double wallStart = 0;  // whole ms: the wall clock when the page's own clock read 0
double stillTotal = 0;  // page-clock ms the game has stood still so far
double stillSince = -1;  // page-clock ms when the current standstill began, or -1 while running
bool hidden = false;
bool unfocused = false;

double dueAt = 0;  // game-clock ms (fractional) of the next pass
double frameInterval = 1000.0 / 60;  // the page's frame spacing, as measured
double lastStart = -1;  // page-clock ms of the latest frame callback, to measure the spacing
// Page-clock ms when the latest running frame callback returned; -1 after a standstill.
double lastEnd = -1;

bool (*loopPass)() = nullptr;
const char* notedScene = "";  // "" when the pass noted none
int notedPlace = 0;
const char* lastScene = "";  // the scene of the pass before, as the page was told it

void StandStillOrGoOn() {
  const bool still = hidden || unfocused;
  const double now = emscripten_get_now();
  if (still && stillSince < 0) {
    stillSince = now;
    platform::sdl::PauseMusicForStandstill();
  } else if (!still && stillSince >= 0) {
    stillTotal += now - stillSince;
    stillSince = -1;
    lastEnd = -1;  // the time away was already taken off the clock: no stall to count
    platform::sdl::ResumeMusicAfterStandstill();
  }
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  hidden = e->hidden;
  StandStillOrGoOn();
  return EM_FALSE;
}

EM_BOOL OnFocusChange(int type, const EmscriptenFocusEvent*, void*) {
  unfocused = type == EMSCRIPTEN_EVENT_BLUR;
  StandStillOrGoOn();
  return EM_FALSE;
}

void Start() {
  if (started) return;
  started = true;
  wallStart = std::floor(emscripten_date_now() - emscripten_get_now());
  EmscriptenVisibilityChangeEvent status;
  if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS)
    hidden = status.hidden;
  StandStillOrGoOn();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
}

// Milliseconds of the game's time: the page's clock less the time the game stood still.
double GameNow() {
  Start();
  const double now = emscripten_get_now();
  const double stillNow = stillSince >= 0 ? now - stillSince : 0;
  return now - stillTotal - stillNow;
}

void OnFrame() {
  const double now = emscripten_get_now();
  if (lastStart >= 0) {
    // Smoothed, and only over plausible frame gaps.
    const double gap = now - lastStart;
    if (gap > 2 && gap < 100) frameInterval += (gap - frameInterval) * 0.1;
  }
  lastStart = now;
  // The latest pass's picture first, in a frame of its own where the frame rate allows.
  platform::sdl::ShowPendingPicture();
  const double shown = emscripten_get_now() - now;
  // Standing still: nothing runs.
  if (stillSince >= 0) return;
  // Counted from the end of the callback before, so the clock never reads less than the latest
  // pass saw, however long that pass took.
  if (lastEnd >= 0 && now - lastEnd > kStallMs) stillTotal += now - lastEnd;
  lastEnd = now;
  // Within half a frame of the due time the pass runs now: the passes fall on the nearest frames
  // instead of always the next one, which would add half a frame to every span of 30 passes.
  // A frame without a pass touches nothing, so the browser has nothing new to composite.
  if (GameNow() < dueAt - frameInterval / 2) return;

  const double start = emscripten_get_now();
  notedScene = "";
  notedPlace = 0;
  const bool open = loopPass();
  const double end = emscripten_get_now();
  // Each pass's start, cost, scene and place in its span, and the cost of the latest picture's
  // copy onto the canvas, for a page that measures them (bench/web_bench.py sets
  // Module.pulsewakePass); nothing happens otherwise.
  EM_ASM(
      {
        if (Module.pulsewakePass) Module.pulsewakePass($0, $1, UTF8ToString($2), $3, $4);
      },
      start, end - start, notedScene, notedPlace, shown);
  // Each change of scene, for the page's own controls around the game (web/share.js).
  if (std::strcmp(notedScene, lastScene) != 0) {
    lastScene = notedScene;
    EM_ASM(
        {
          if (Module.pulsewakeScene) Module.pulsewakeScene(UTF8ToString($0));
        },
        notedScene);
  }
  lastEnd = end;
  if (!open) emscripten_cancel_main_loop();
}

}  // namespace

namespace platform {

int GetMilliseconds() {
  const auto ms = static_cast<int64_t>(wallStart + std::floor(GameNow()));
  return static_cast<int>(ms & 0x7FFFFFFF);
}

void SleepMilliseconds(int ms) {
  // Counted from the whole millisecond the caller measured its wait from.
  if (ms > 0) dueAt = std::floor(GameNow()) + ms;
}

void RunLoop(bool (*pass)()) {
  loopPass = pass;
  Start();
  // The game starts on the player's click on the page, so the page has the focus now; from here
  // the window's own focus events say when it leaves and comes back. (Not captured: a control of
  // the page taking the focus is still the page in front.)
  unfocused = false;
  StandStillOrGoOn();
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocusChange);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocusChange);
  // 0: the browser's own frame rate; 1: this never returns, the page keeps the program alive.
  emscripten_set_main_loop(OnFrame, 0, 1);
}

void NotePass(const char* scene, int place) {
  notedScene = scene ? scene : "";
  notedPlace = place;
}

}  // namespace platform
