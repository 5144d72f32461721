// pulsewake-soak [passes] [seed]: plays the whole game under random mouse input on the headless
// platform, checking the game's invariants after every pass.
#include <cstdio>
#include <cstdlib>

#include "driver/soak.h"

int main(int argc, char** argv) {
  const long passes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  if (passes <= 0) {
    std::fprintf(stderr, "usage: pulsewake-soak [passes > 0] [seed]\n");
    return 2;
  }
  const SoakReport r = RunSoak(seed, passes);
  std::printf(
      "passes %ld, missions %d (easy %d, normal %d, hard %d, extra %d, cantclear %d), "
      "clears %d, title restarts %d\n",
      r.passes, r.games, r.missionsByDifficulty[0], r.missionsByDifficulty[1],
      r.missionsByDifficulty[2], r.missionsByDifficulty[3], r.missionsByDifficulty[4], r.clears,
      r.titleRestarts);
  if (!r.failure.empty()) {
    std::printf("FAILED: %s\n", r.failure.c_str());
    return 1;
  }
  std::printf("every invariant held\n");
  return 0;
}
