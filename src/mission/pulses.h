// The pulse field: circles that spring up on screen, warn with a red ring, grow as green discs
// and vanish. A fixed table of 100 records; nothing is allocated.
#pragma once

#include <cstdint>

struct PulseRecord {
  uint8_t active = 0;  // 0: a free slot, whatever the other fields hold
  int x = 0;  // centre, field pixels
  int y = 0;
  int radius = 0;  // negative while the pulse is only a warning
};

constexpr int kPulseSlots = 100;

// The rules one difficulty sets.
struct PulseRules {
  int spawnInterval;  // frames
  int growthStep;  // pixels per frame
  int startRadius;
  int maxRadius;
};
const PulseRules& GetPulseRules(int difficulty);  // difficulty 0..4; any other ends the program

void ResetPulses();
void UpdatePulses(int elapsedFrames);
void DrawPulses();
// Copies record `index` into `out`; an index outside 0..99 ends the program.
PulseRecord& GetPulses(PulseRecord& out, int index);
