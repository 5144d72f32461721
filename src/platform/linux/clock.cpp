// The millisecond clock and the pacing sleep on Linux.
#include <time.h>

#include <cerrno>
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
  if (ms <= 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The pacing counts whole milliseconds of the clock above, read a moment ago: wake when that
  // clock has moved on by `ms`, at the start of the millisecond, not `ms` after a reading taken
  // part-way through one. An absolute deadline also survives being interrupted by a signal.
  const int64_t startMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  const int64_t endMs = startMs + ms;
  const timespec until{static_cast<time_t>(endMs / 1000), static_cast<long>(endMs % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace platform
