// The shared pseudo-random generator of the title's ring and the pulse field.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
int NextRandom();  // 0..32767
