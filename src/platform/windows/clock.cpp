// The millisecond clock and the pacing sleep on Windows.
#include <windows.h>
#include <mmsystem.h>

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

// Windows 10 1803 and later; older MinGW headers lack the name.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// A wait counts from the game's latest reading of the clock, if it is no older than this (about a
// pass). Past that, the caller cannot have measured its wait from it, and the wait counts from now.
constexpr int64_t kReadingFreshMs = 40;

// The calling thread's latest reading, in whole ms before the 31-bit cut: a wait counts from the
// reading its own thread took, whatever other threads read meanwhile.
thread_local int64_t lastReadingMs = -1;
bool sdlResolutionReleased = false;
bool timerMade = false;
HANDLE timer = nullptr;
bool highResolution = false;  // the timer wakes on time by itself, with no 1-ms system tick

uint64_t CounterFrequency() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<uint64_t>(f.QuadPart);
}

uint64_t Counter() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<uint64_t>(c.QuadPart);
}

// SDL asks for the 1-ms system tick at start-up and holds it until it quits, which keeps the
// whole machine waking a thousand times a second even while the game stands still in the
// background. Our sleep asks for what it needs itself; SDL gives its request back as soon as the
// hint changes, so this may come after SDL has started.
void ReleaseSdlTimerResolution() {
  if (sdlResolutionReleased) return;
  sdlResolutionReleased = true;
  SDL_SetHint(SDL_HINT_TIMER_RESOLUTION, "0");
}

void MakeTimer() {
  timerMade = true;
  timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                 TIMER_ALL_ACCESS);
  highResolution = timer != nullptr;
  // Windows before 10 1803 refuses the flag: an ordinary timer then wakes on the system tick,
  // which the sleep raises to 1 ms while it waits.
  if (!timer) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

// Sleeps until the performance counter reaches `until`, never less.
void SleepUntil(uint64_t until, uint64_t frequency) {
  for (;;) {
    const uint64_t now = Counter();
    if (now >= until) return;
    const uint64_t left = until - now;
    if (timer) {
      // A relative due time, in 100-ns units rounded up: an absolute one would be on the wall
      // clock, which a time adjustment can move under us; the deadline stays on the counter.
      LARGE_INTEGER due;
      due.QuadPart =
          -static_cast<LONGLONG>(left / frequency * 10000000u +
                                 (left % frequency * 10000000u + frequency - 1) / frequency);
      if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
          WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
        continue;
      }
    }
    // No usable timer: whole milliseconds, rounded up.
    Sleep(static_cast<DWORD>((left * 1000u + frequency - 1) / frequency));
  }
}

}  // namespace

namespace platform {

int GetMilliseconds() {
  ReleaseSdlTimerResolution();
  // Milliseconds since the machine started, from the performance counter: the tick count
  // (GetTickCount64) moves in 15.6 ms steps, too coarse to pace 33 ms passes. Split so the
  // multiplication cannot overflow after weeks of uptime.
  const uint64_t f = CounterFrequency();
  const uint64_t c = Counter();
  lastReadingMs = static_cast<int64_t>(c / f * 1000u + c % f * 1000u / f);
  return static_cast<int>(lastReadingMs & 0x7FFFFFFF);
}

void SleepMilliseconds(int ms) {
  if (ms <= 0) return;
  ReleaseSdlTimerResolution();
  if (!timerMade) MakeTimer();
  const uint64_t f = CounterFrequency();
  const uint64_t c = Counter();
  const auto nowMs = static_cast<int64_t>(c / f * 1000u + c % f * 1000u / f);
  // The caller measured `ms` in whole milliseconds from its latest reading of the clock above, so
  // the wait ends at the start of the millisecond that reading + ms names, on the fine counter.
  // Counting from a new reading instead would wake a whole millisecond late whenever the clock
  // turned over between the caller's reading and this one.
  const bool fresh =
      lastReadingMs >= 0 && nowMs >= lastReadingMs && nowMs - lastReadingMs <= kReadingFreshMs;
  const auto endMs = static_cast<uint64_t>((fresh ? lastReadingMs : nowMs) + ms);
  // The first counter value in that millisecond (rounded up, so never before it).
  const uint64_t until = endMs / 1000u * f + (endMs % 1000u * f + 999u) / 1000u;
  // The 1-ms tick is held only while the sleep needs it: a game standing still in its event wait,
  // or in the background, leaves the machine's timer alone.
  if (!highResolution) timeBeginPeriod(1);
  SleepUntil(until, f);
  if (!highResolution) timeEndPeriod(1);
}

}  // namespace platform
