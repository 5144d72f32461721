// The millisecond clock and the pacing sleep on Windows.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "platform/platform.h"

namespace {

bool fineTimer = false;

}  // namespace

namespace platform {

int GetMilliseconds() {
  // Milliseconds since the machine started, from the performance counter: the tick count
  // (GetTickCount64) moves in 15.6 ms steps, too coarse to pace 33 ms passes. Split so the
  // multiplication cannot overflow after weeks of uptime.
  LARGE_INTEGER frequency;
  LARGE_INTEGER counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  const uint64_t f = static_cast<uint64_t>(frequency.QuadPart);
  const uint64_t c = static_cast<uint64_t>(counter.QuadPart);
  const uint64_t ms = c / f * 1000u + c % f * 1000u / f;
  return static_cast<int>(ms & 0x7FFFFFFFu);
}

void SleepMilliseconds(int ms) {
  // Sleep wakes on the system's timer tick, 15.6 ms unless asked for 1 ms. The request lasts
  // while the game runs; Windows drops it when the process ends.
  if (!fineTimer) {
    fineTimer = true;
    timeBeginPeriod(1);
  }
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

}  // namespace platform
