#include "app/random.h"

#include <gtest/gtest.h>

namespace {

// Values worked out by hand from state = state * 22695477 + 1, bits 16..30, first value skipped.
TEST(Random, KnownSeedsGiveKnownSequences) {
  SeedRandom(12345);
  for (int expected : {24996, 10921, 23577, 19316, 10386, 21959}) EXPECT_EQ(NextRandom(), expected);
  SeedRandom(0);
  for (int expected : {346, 130, 10982}) EXPECT_EQ(NextRandom(), expected);
}

TEST(Random, ValuesStayWithin15Bits) {
  SeedRandom(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const int v = NextRandom();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

}  // namespace
