// Random play over every scene: no abort, and the game's invariants hold after every pass.
#include "driver/soak.h"

#include <gtest/gtest.h>

namespace {

TEST(Soak, RandomPlayKeepsEveryInvariantAcrossManyGames) {
  for (uint32_t seed : {1u, 2u}) {
    const SoakReport r = RunSoak(seed, 40000);
    EXPECT_EQ(r.failure, "") << "seed " << seed;
    EXPECT_EQ(r.passes, 40000) << "seed " << seed;
    EXPECT_GT(r.games, 5) << "the soak should reach the result screen many times, seed " << seed;
  }
}

}  // namespace
