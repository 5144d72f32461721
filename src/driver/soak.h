// A long run of the whole game on the headless platform under random mouse input, with the
// game's invariants checked after every pass.
#pragma once

#include <cstdint>
#include <string>

struct SoakReport {
  long passes = 0;  // passes run
  int games = 0;  // missions finished
  int missionsByDifficulty[5] = {};
  int clears = 0;
  int titleRestarts = 0;  // the title music ended and the title began again
  std::string failure;  // the first broken invariant, or an abort's message; empty when all held
};

// Runs `passes` passes from start-up with mouse input drawn from `seed`.
SoakReport RunSoak(uint32_t seed, long passes);
