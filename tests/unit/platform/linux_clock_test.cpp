// The Linux clock and pacing sleep, on a scripted system clock: this program supplies its own
// clock_gettime, clock_nanosleep and prctl, which the clock's calls bind to ahead of the C
// library's, so every deadline the sleep asks for is seen exactly, with no timing involved.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int64_t kMs = 1000000;

bool scripted = false;  // while true, CLOCK_MONOTONIC reads `nowNs` and sleeps only move it
int64_t nowNs = 0;
int interruptions = 0;  // how many sleeps a signal cuts short next (EINTR)
std::vector<int64_t> sleptUntil;  // every absolute deadline asked for, in ns
std::vector<unsigned long> slackAsked;  // every PR_SET_TIMERSLACK value, whole run

int64_t ToNs(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

int64_t RealMonotonicNs() {
  using Fn = int (*)(clockid_t, timespec*);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_gettime"));
  timespec t{};
  real(CLOCK_MONOTONIC, &t);
  return ToNs(t);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* t) noexcept {
  if (scripted && clock == CLOCK_MONOTONIC) {
    t->tv_sec = static_cast<time_t>(nowNs / 1000000000);
    t->tv_nsec = static_cast<long>(nowNs % 1000000000);
    return 0;
  }
  using Fn = int (*)(clockid_t, timespec*);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real(clock, t);
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* until, timespec* rest) {
  if (scripted && clock == CLOCK_MONOTONIC && (flags & TIMER_ABSTIME)) {
    sleptUntil.push_back(ToNs(*until));
    if (interruptions > 0) {
      --interruptions;
      nowNs += 1000;  // woken early by a signal
      return EINTR;
    }
    if (ToNs(*until) > nowNs) nowNs = ToNs(*until);
    return 0;
  }
  using Fn = int (*)(clockid_t, int, const timespec*, timespec*);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_nanosleep"));
  return real(clock, flags, until, rest);
}

extern "C" int prctl(int option, ...) noexcept {
  va_list args;
  va_start(args, option);
  const unsigned long a2 = va_arg(args, unsigned long);
  const unsigned long a3 = va_arg(args, unsigned long);
  const unsigned long a4 = va_arg(args, unsigned long);
  const unsigned long a5 = va_arg(args, unsigned long);
  va_end(args);
  if (option == PR_SET_TIMERSLACK) slackAsked.push_back(a2);
  using Fn = int (*)(int, ...);
  static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "prctl"));
  return real(option, a2, a3, a4, a5);
}

namespace {

class LinuxClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted = true;
    interruptions = 0;
    sleptUntil.clear();
  }
  void TearDown() override { scripted = false; }
};

TEST_F(LinuxClockTest, TheClockIsTheMonotonicUptimeInWholeMillisecondsOf31Bits) {
  const struct {
    int64_t ns;
    int ms;
  } cases[] = {
      {0, 0},
      {999999, 0},
      {1000000, 1},
      {123456789012, 123456},
      {(int64_t{1} << 31) * kMs - 1, 2147483647},  // the last millisecond before the wrap
      {(int64_t{1} << 31) * kMs + 5 * kMs + 7, 5},  // wrapped: 24.8 days of uptime later
  };
  for (const auto& c : cases) {
    nowNs = c.ns;
    EXPECT_EQ(platform::GetMilliseconds(), c.ms) << c.ns << " ns";
  }
}

// The pacing reads the clock, works out its wait in whole milliseconds and sleeps it. The wait
// must end at the start of the millisecond the reading + wait names, wherever within its
// millisecond the reading fell and however long it took to reach the sleep.
TEST_F(LinuxClockTest, AWaitEndsAtTheMillisecondCountedFromTheLatestReading) {
  constexpr int64_t k31 = (int64_t{1} << 31) * kMs;
  const struct {
    const char* what;
    int64_t readAt, sleepAt;
    int ms;
    int64_t until;
  } cases[] = {
      {"read and slept in the same millisecond", 1000400000, 1000600000, 33, 1033 * kMs},
      {"the clock turned over between the reading and the sleep", 1000999000, 1001001000, 33,
       1033 * kMs},
      {"preempted for 5 ms before the sleep", 1000500000, 1005200000, 33, 1033 * kMs},
      {"preempted past the deadline: no wait left", 1000500000, 1039900000, 33, 1033 * kMs},
      {"a reading too old to be the one the wait was counted from", 1000500000, 1100300000, 33,
       1133 * kMs},
      {"a one-millisecond wait", 7000999999, 7001000000, 1, 7001 * kMs},
      {"across the 31-bit wrap", k31 - 100000, k31 + 100000, 33, k31 + 32 * kMs},
  };
  for (const auto& c : cases) {
    sleptUntil.clear();
    nowNs = c.readAt;
    platform::GetMilliseconds();
    nowNs = c.sleepAt;
    platform::SleepMilliseconds(c.ms);
    ASSERT_EQ(sleptUntil.size(), 1u) << c.what;
    EXPECT_EQ(sleptUntil[0], c.until) << c.what;
  }
}

TEST_F(LinuxClockTest, AReadingOnAnotherThreadDoesNotMoveTheWait) {
  nowNs = 1000500000;
  platform::GetMilliseconds();
  nowNs = 1020300000;
  std::thread([] { platform::GetMilliseconds(); }).join();
  nowNs = 1021000000;
  platform::SleepMilliseconds(33);
  EXPECT_EQ(sleptUntil, (std::vector<int64_t>{1033 * kMs}));
}

TEST_F(LinuxClockTest, NoWaitMeansNoSleep) {
  for (int ms : {0, -1, -1000}) {
    nowNs = 5000 * kMs;
    platform::GetMilliseconds();
    platform::SleepMilliseconds(ms);
    EXPECT_TRUE(sleptUntil.empty()) << ms;
    EXPECT_EQ(nowNs, 5000 * kMs) << ms;
  }
}

TEST_F(LinuxClockTest, ASignalDoesNotCutTheWaitShortOrMoveItsDeadline) {
  nowNs = 2000300000;
  platform::GetMilliseconds();
  interruptions = 2;
  platform::SleepMilliseconds(20);
  EXPECT_EQ(sleptUntil, (std::vector<int64_t>{2020 * kMs, 2020 * kMs, 2020 * kMs}));
  EXPECT_EQ(nowNs, 2020 * kMs);
}

TEST_F(LinuxClockTest, TheSleepAsksForTheLeastTimerSlackOnce) {
  nowNs = 3000 * kMs;
  for (int i = 0; i < 3; ++i) {
    platform::GetMilliseconds();
    platform::SleepMilliseconds(10);
  }
  // The default slack (50 us) lets the kernel wake the thread that much late; 0 would mean "the
  // default" again, so the least is 1 ns.
  EXPECT_EQ(slackAsked, (std::vector<unsigned long>{1}));
}

// On the real clock: a wait never ends before the millisecond it was counted to.
TEST(LinuxClockRealTest, AWaitNeverEndsBeforeItsDeadline) {
  for (int ms : {1, 2, 5, 17}) {
    const int64_t read = RealMonotonicNs() / kMs;  // the game's reading is this one or later
    platform::GetMilliseconds();
    platform::SleepMilliseconds(ms);
    EXPECT_GE(RealMonotonicNs(), (read + ms) * kMs) << ms << " ms";
  }
}

}  // namespace
