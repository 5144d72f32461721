#include "app/pacing.h"

#include <cstdint>

#include "platform/platform.h"

namespace {
constexpr int kPassesPerSecond = 30;
constexpr int kSecondMs = 1000;

int secondStart = 0;
int secondPasses = 0;
}  // namespace

void ResetFramePacing() {
  secondStart = 0;
  secondPasses = 0;
}

void StartFramePacing() {
  if (secondPasses == 0) secondStart = platform::GetMilliseconds();
  if (secondPasses == kPassesPerSecond) {
    secondStart = platform::GetMilliseconds();
    secondPasses = 0;
  }
  secondPasses += 1;
}

void FinishFramePacing() {
  const int now = platform::GetMilliseconds();
  const int deadline = secondPasses * kSecondMs / kPassesPerSecond;
  // The clock holds 31 bits and wraps about every 24.8 days; taking the difference modulo 2^31
  // keeps the elapsed time right across the wrap, so no sleep can exceed the rest of a second.
  const int elapsed = static_cast<int>(
      (static_cast<uint32_t>(now) - static_cast<uint32_t>(secondStart)) & 0x7FFFFFFFu);
  const int wait = deadline - elapsed;
  if (wait > 0) platform::SleepMilliseconds(wait);
}

int GetSecondPasses() { return secondPasses; }
int GetSecondStart() { return secondStart; }
