// The millisecond clock and the pacing sleep on Linux.
#include <SDL.h>
#include <time.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The system's uptime in milliseconds, held in 31 bits: it wraps about every 24.8 days. Counting
// from boot rather than from our own start makes the random seed, read right after start-up,
// differ from one run to the next by however long lay between them.
int GetMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<int>(ms & 0x7FFFFFFFu);
}

void SleepMilliseconds(int ms) {
  // SDL_Delay sleeps in the system (nanosleep on Linux): accurate to about a millisecond, no spin.
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace platform
