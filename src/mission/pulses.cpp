#include "mission/pulses.h"

// Placeholder until the pulse field lands.
namespace {
constexpr PulseRules kRules[5] = {{30, 5, -50, 100}, {25, 7, -70, 120}, {20, 10, -80, 150},
                                  {15, 13, -70, 175}, {10, 15, -30, 300}};
}
const PulseRules& GetPulseRules(int difficulty) { return kRules[difficulty]; }
void ResetPulses() {}
void UpdatePulses(int) {}
void DrawPulses() {}
PulseRecord& GetPulses(PulseRecord& out, int) {
  out = PulseRecord{};
  return out;
}
