// The millisecond clock, the pacing "sleep" and the hidden page in the browser.
//
// The clock runs on the page's monotonic clock (performance.now) from a start taken off the wall
// clock, so each visit seeds the game differently; it stands still while the page is hidden, so a
// game left in a background tab resumes exactly where it stood, without a burst of late passes.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/web/loop.h"

namespace {

bool started = false;
double wallStart = 0;   // whole ms: the wall clock when the page's own clock read 0
double hiddenTotal = 0;  // page-clock ms spent hidden so far
double hiddenSince = -1;  // page-clock ms when it was hidden, or -1 while shown

double dueAt = 0;  // game-clock ms (fractional) of the next pass
double frameInterval = 1000.0 / 60;  // the page's frame spacing, as measured
double lastCallback = -1;

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  const double now = emscripten_get_now();
  if (e->hidden && hiddenSince < 0) {
    hiddenSince = now;
    platform::sdl::PauseMusicForStandstill();
  } else if (!e->hidden && hiddenSince >= 0) {
    hiddenTotal += now - hiddenSince;
    hiddenSince = -1;
    platform::sdl::ResumeMusicAfterStandstill();
  }
  return EM_FALSE;
}

void Start() {
  if (started) return;
  started = true;
  wallStart = std::floor(emscripten_date_now() - emscripten_get_now());
  EmscriptenVisibilityChangeEvent status;
  if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden) {
    hiddenSince = emscripten_get_now();
  }
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
}

// Milliseconds of the game's time: the page's clock less the time it spent hidden.
double GameNow() {
  Start();
  const double now = emscripten_get_now();
  const double hiddenNow = hiddenSince >= 0 ? now - hiddenSince : 0;
  return now - hiddenTotal - hiddenNow;
}

}  // namespace

namespace platform {

int GetMilliseconds() {
  const auto ms = static_cast<int64_t>(wallStart + std::floor(GameNow()));
  return static_cast<int>(ms & 0x7FFFFFFF);
}

void SleepMilliseconds(int ms) {
  // Nothing blocks on a page: the next frame callback that finds this time (nearly) come runs the
  // pass. Counted from the whole millisecond the caller measured its wait from.
  if (ms > 0) dueAt = std::floor(GameNow()) + ms;
}

}  // namespace platform

namespace platform::web {

bool PassDue() {
  const double now = emscripten_get_now();
  if (lastCallback >= 0) {
    // Smoothed, and only over plausible frame gaps: a hidden page has none for a long time.
    const double gap = now - lastCallback;
    if (gap > 2 && gap < 100) frameInterval += (gap - frameInterval) * 0.1;
  }
  lastCallback = now;
  if (hiddenSince >= 0) return false;
  return GameNow() >= dueAt - frameInterval / 2;
}

}  // namespace platform::web
