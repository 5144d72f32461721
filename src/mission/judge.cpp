#include "mission/judge.h"
#include "mission/judge_testing.h"

#include "app/geometry.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "results/score.h"

namespace {

constexpr int kGoalZoneLeft = kFieldWidth - kZoneWidth;
// The start zone's last column is 79; 80 still counts as home.
constexpr int kStartZoneRight = kZoneWidth;

bool turnedAround = false;

}  // namespace

void ResetTurnaround() { turnedAround = false; }

bool IsTurnedAround() { return turnedAround; }

void JudgeMission(int elapsedFrames) { JudgeMissionAt(elapsedFrames, GetPlayerX(), GetPlayerY()); }

void JudgeMissionAt(int elapsedFrames, int px, int py) {
  if (px >= kGoalZoneLeft) turnedAround = true;

  if (turnedAround && px <= kStartZoneRight) {
    EndMission();
    SetCleared(1);
    SetClearTime(elapsedFrames);
    SetMoveCount(GetMoveCount());
    ComputeScore();
  }

  // Checked after the clear, so a pulse that holds the player in the very frame of the return home
  // still fails the mission. Every slot is looked at; more than one capture changes nothing.
  for (int i = 0; i < kPulseSlots; ++i) {
    PulseRecord p;
    GetPulses(p, i);
    // A negative radius is still only a warning; radius 0 already catches at the very centre.
    if (p.active == 0 || p.radius < 0) continue;
    const long long dx = p.x - px;
    const long long dy = p.y - py;
    const long long r = p.radius;
    if (dx * dx + dy * dy <= r * r) {
      EndMission();
      SetCleared(0);
      ComputeScore();
    }
  }
}
