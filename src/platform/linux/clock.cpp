// The millisecond clock and the pacing sleep on Linux.
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"

namespace {

// A wait counts from the game's latest reading of the clock, if it is no older than this (about a
// pass). Past that, the caller cannot have measured its wait from it, and the wait counts from now.
constexpr int64_t kReadingFreshMs = 40;

// The calling thread's latest reading, in whole ms before the 31-bit cut: a wait counts from the
// reading its own thread took, whatever other threads read meanwhile.
thread_local int64_t lastReadingMs = -1;
bool slackSet = false;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

namespace platform {

// The system's uptime in milliseconds, held in 31 bits: it wraps about every 24.8 days. Counting
// from boot rather than from our own start makes the random seed, read right after start-up,
// differ from one run to the next by however long lay between them.
int GetMilliseconds() {
  lastReadingMs = MonotonicNs() / 1000000;
  return static_cast<int>(lastReadingMs & 0x7FFFFFFF);
}

void SleepMilliseconds(int ms) {
  if (ms <= 0) return;
  if (!slackSet) {
    // A sleeping thread may be woken up to its timer slack late (50 us by default) so the kernel
    // can batch wake-ups; a pass's deadline gains nothing from that, so ask for the least.
    slackSet = true;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  }
  // The caller measured `ms` in whole milliseconds from its latest reading of the clock above, so
  // the wait ends at the start of the millisecond that reading + ms names, slept to on the fine
  // clock. Counting from a new reading instead would wake a whole millisecond late whenever the
  // clock turned over between the caller's reading and this one (or the thread was preempted in
  // between). An absolute deadline also survives being interrupted by a signal.
  const int64_t nowMs = MonotonicNs() / 1000000;
  const bool fresh =
      lastReadingMs >= 0 && nowMs - lastReadingMs <= kReadingFreshMs && nowMs >= lastReadingMs;
  const int64_t endMs = (fresh ? lastReadingMs : nowMs) + ms;
  const timespec until{static_cast<time_t>(endMs / 1000),
                       static_cast<long>(endMs % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace platform
