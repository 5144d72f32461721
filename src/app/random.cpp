#include "app/random.h"

namespace {
uint32_t randomState = 0;
}

void SeedRandom(uint32_t seed) {
  randomState = seed;
  NextRandom();  // the first value of a fresh seed is thrown away
}

int NextRandom() {
  randomState = randomState * 22695477u + 1u;
  return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

uint32_t GetRandomState() { return randomState; }
void SetRandomState(uint32_t state) { randomState = state; }
