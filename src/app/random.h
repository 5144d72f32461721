// The shared pseudo-random generator of the title's ring and the pulse field.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
int NextRandom();  // 0..32767
// The generator's whole state, to note where a run starts and to start one there again.
uint32_t GetRandomState();
void SetRandomState(uint32_t state);  // exactly this state: nothing is thrown away
