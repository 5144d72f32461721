#include "app/pacing.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
constexpr int kPassesPerWindow = 30;
constexpr int kWindowMs = 1000;

int windowStart = 0;
int windowPasses = 0;
}  // namespace

void ResetFramePacing() {
  windowStart = 0;
  windowPasses = 0;
}

void StartFramePacing() {
  if (windowPasses == 0) windowStart = platform::GetMilliseconds();
  if (windowPasses == kPassesPerWindow) {
    windowStart = platform::GetMilliseconds();
    windowPasses = 0;
  }
  windowPasses += 1;
}

void FinishFramePacing() {
  const int now = platform::GetMilliseconds();
  const int deadline = windowPasses * kWindowMs / kPassesPerWindow;
  // The clock holds 31 bits and wraps about every 24.8 days; taking the difference modulo 2^31
  // keeps the elapsed time right across the wrap, so no sleep can exceed the rest of a window.
  const int elapsed =
      static_cast<int>((static_cast<uint32_t>(now) - static_cast<uint32_t>(windowStart)) & 0x7FFFFFFFu);
  const int wait = deadline - elapsed;
  if (wait > 0) platform::SleepMilliseconds(wait);
}

int GetWindowPasses() { return windowPasses; }
int GetWindowStart() { return windowStart; }
