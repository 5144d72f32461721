#include "mission/pulses.h"
#include "mission/pulses_testing.h"

#include "app/fatal.h"
#include "app/geometry.h"
#include "app/palette.h"
#include "app/random.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "platform/platform.h"

namespace {

constexpr int kDifficultyCount = 5;
constexpr PulseRules kRules[kDifficultyCount] = {
    {30, 5, -50, 100},  // Easy
    {25, 7, -70, 120},  // Normal
    {20, 10, -80, 150},  // Hard
    {15, 13, -70, 175},  // Extra
    {10, 15, -30, 300},  // CantClear
};

constexpr int kDiscOpacity = 150;

PulseRecord pulses[kPulseSlots];

bool IsValidDifficulty(int d) { return d >= 0 && d < kDifficultyCount; }

}  // namespace

const PulseRules& GetPulseRules(int difficulty) {
  if (!IsValidDifficulty(difficulty)) FatalOverrun("(difficulty)");
  return kRules[difficulty];
}

void ResetPulses() {
  for (PulseRecord& p : pulses) p = PulseRecord{};
}

void UpdatePulses(int elapsedFrames) {
  const int d = GetDifficulty();
  if (!IsValidDifficulty(d)) FatalOverrun("(difficulty)");
  const PulseRules& rules = kRules[d];

  for (PulseRecord& p : pulses) {
    if (p.active == 0) continue;
    p.radius += rules.growthStep;
    // Exactly full size still counts; the pulse goes once it has grown past it.
    if (p.radius > rules.maxRadius) p.active = 0;
  }

  if (elapsedFrames % rules.spawnInterval != 0) return;

  // Both values are drawn before a slot is looked for, so the random sequence does not depend on
  // whether the table had room.
  const int r1 = NextRandom();
  const int r2 = NextRandom();

  int slot = -1;
  for (int i = 0; i < kPulseSlots; ++i) {
    if (pulses[i].active == 0) slot = i;
  }
  if (slot < 0) return;

  int x = GetCameraX() + r1 % kScreenWidth;
  if (x > kFieldWidth) x = kFieldWidth;
  int y = GetCameraY() + r2 % kScreenHeight;
  if (y > kFieldHeight) y = kFieldHeight;
  // Keep the full-grown circle out of the start zone, so the way home is always safe.
  if (x < rules.maxRadius + kZoneWidth) x = rules.maxRadius + kZoneWidth;

  PulseRecord& p = pulses[slot];
  p.active = 1;
  p.x = x;
  p.y = y;
  p.radius = rules.startRadius;
}

void DrawPulses() {
  // The mission rejects a bad difficulty before it draws; should one get here all the same, there
  // is no ring size to draw with.
  const int d = GetDifficulty();
  if (!IsValidDifficulty(d)) return;
  const int maxRadius = kRules[d].maxRadius;
  const int cx = GetCameraX();
  const int cy = GetCameraY();
  for (const PulseRecord& p : pulses) {
    if (p.active == 0) continue;
    const int sx = p.x - cx;
    const int sy = p.y - cy;
    // The warning ring shows where the pulse will end up; it goes once the disc has nearly filled it.
    if (p.radius < maxRadius - 1) platform::DrawCircle(sx, sy, maxRadius, kRed, false);
    if (p.radius > 0) {
      platform::SetBlendMode(platform::BlendMode::Alpha, kDiscOpacity);
      platform::DrawCircle(sx, sy, p.radius, kGreen, true);
      platform::SetBlendMode(platform::BlendMode::None, 0);
      platform::DrawCircle(sx, sy, p.radius, kGreen, false);
    }
  }
}

PulseRecord& GetPulses(PulseRecord& out, int index) {
  // A negative index is as much out of the table as one past its end.
  if (index < 0 || index >= kPulseSlots) FatalOverrun("(from GetPulses)");
  out = pulses[index];
  return out;
}

void PlacePulse(int index, const PulseRecord& record) {
  if (index < 0 || index >= kPulseSlots) FatalOverrun("(from PlacePulse)");
  pulses[index] = record;
}
