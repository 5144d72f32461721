// Thirty passes a second, in seconds of thirty passes of at least 1000 ms.
#include "app/pacing.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace {

// Runs one pass that costs `costMs` on the clock; returns how long it slept.
int PassCosting(int costMs) {
  StartFramePacing();
  headless::AdvanceClock(costMs);
  const int before = headless::Clock();
  FinishFramePacing();
  return (headless::Clock() - before) & 0x7FFFFFFF;  // the clock may wrap in between
}

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset(5000);
    ResetFramePacing();
  }
};

TEST_F(PacingTest, TheFirstPassSleepsUntil33MsAfterTheSecondBegan) {
  EXPECT_EQ(PassCosting(0), 33);
  EXPECT_EQ(GetSecondStart(), 5000);
  EXPECT_EQ(GetSecondPasses(), 1);
}

TEST_F(PacingTest, ALatePassIsCaughtUpByTheNextOneInTheSameSecond) {
  EXPECT_EQ(PassCosting(50), 0);
  EXPECT_EQ(PassCosting(5), 11);  // 50 + 5 + 11 = 66 ms for two passes
  EXPECT_EQ(headless::Clock() - 5000, 66);
}

TEST_F(PacingTest, AWaitOfExactlyZeroDoesNotSleep) {
  PassCosting(33);
  EXPECT_TRUE(headless::PassRecords().empty());  // no sleep call at all
}

TEST_F(PacingTest, ASecondOfFastPassesLastsExactly1000Ms) {
  for (int i = 0; i < 30; ++i) PassCosting(1);
  EXPECT_EQ(headless::Clock() - 5000, 1000);
  // The 31st pass starts a new second from a fresh reading.
  headless::AdvanceClock(3);
  EXPECT_EQ(PassCosting(0), 33);
  EXPECT_EQ(GetSecondStart(), 6003);
  EXPECT_EQ(GetSecondPasses(), 1);
}

TEST_F(PacingTest, AfterAHoldTheRestOfTheSecondRunsWithoutSleepingThenPacingResumes) {
  for (int i = 0; i < 10; ++i) PassCosting(1);
  headless::AdvanceClock(5000);  // the window was minimised for five seconds
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PassCosting(1), 0) << i;
  EXPECT_EQ(PassCosting(1), 32);
}

TEST_F(PacingTest, TheClockWrapDoesNotTurnIntoALongSleep) {
  // The clock is the system's uptime in 31 bits: it wraps from 2147483647 to 0. Wherever in a
  // second that happens, every pass still ends on its deadline and the second lasts 1000 ms.
  for (int before : {1, 2, 20, 33, 34, 500, 999, 1000}) {
    const int start = 2147483647 - before + 1;  // `before` ms until the clock reads 0
    headless::Reset(start);
    ResetFramePacing();
    for (int k = 1; k <= 30; ++k) {
      const int s = PassCosting(2);
      EXPECT_LE(s, 1000) << before << " ms before the wrap, pass " << k;
      const int elapsed = (headless::Clock() - start) & 0x7FFFFFFF;
      ASSERT_EQ(elapsed, k * 1000 / 30) << before << " ms before the wrap, pass " << k;
    }
  }
}

}  // namespace
