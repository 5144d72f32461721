// The mission judge: the turnaround at the goal, the clear back home and the capture in a pulse.
#include "mission/judge.h"
#include "mission/judge_testing.h"

#include <gtest/gtest.h>

#include "app/random.h"
#include "input/mouse.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "mission/pulses_testing.h"
#include "platform/headless/headless.h"
#include "results/score.h"
#include "support/mission_steps.h"

namespace {

constexpr int kEasy = 0;

class Judge : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ResetMouse();
    ResetMission();  // player, camera, turnaround and pulses with it
    ResetResults();
    SetDifficulty(kEasy);
  }

  // One play frame without pulses: the player takes the mouse, the camera follows, the judge rules.
  static void PlayFrame(int frame, int buttons = 0, int sx = 0, int sy = 0) {
    headless::SetMouse(buttons, sx, sy);
    UpdateMouse();
    UpdateCursor();
    UpdatePlayer();
    UpdateCamera();
    JudgeMission(frame);
  }

  // Nothing decided yet: the outcome still holds its reset values.
  static bool Undecided() { return GetMissionOutcome().rankIndex == -1; }
  static bool Caught() {
    const MissionOutcome& o = GetMissionOutcome();
    return o.rankIndex == 0 && o.cleared == 0 && o.score == 0;
  }
};

TEST_F(Judge, TheGoalZoneTurnsTheMissionAround) {
  struct Case {
    int px;
    bool turned;
  };
  for (const Case& c : {Case{5838, false}, Case{5839, false}, Case{5840, true}, Case{5920, true}}) {
    SCOPED_TRACE(c.px);
    ResetTurnaround();
    JudgeMissionAt(100, c.px, 240);
    EXPECT_EQ(IsTurnedAround(), c.turned);
    EXPECT_TRUE(Undecided());
  }
  // Once turned, leaving the goal zone again does not undo it.
  JudgeMissionAt(101, 3000, 240);
  EXPECT_TRUE(IsTurnedAround());
  ResetTurnaround();
  EXPECT_FALSE(IsTurnedAround());
}

TEST_F(Judge, TheStartZoneMeansNothingBeforeTheTurnaround) {
  for (int px : {40, 0, 80}) JudgeMissionAt(200, px, 240);
  EXPECT_TRUE(Undecided());
  EXPECT_FALSE(IsTurnedAround());
}

TEST_F(Judge, ComingHomeAfterTheTurnaroundClearsTheMission) {
  JudgeMissionAt(900, 5840, 240);
  JudgeMissionAt(1000, 81, 240);
  EXPECT_TRUE(Undecided());

  struct Case {
    int frame, seconds, score, rank;
  };
  const Case cases[] = {
      {1, 0, 1000, 7},    {29, 0, 1000, 7},    {1799, 59, 941, 7},
      {1800, 60, 940, 7}, {3000, 100, 900, 6},
  };
  EXPECT_FALSE(IsMissionOver());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ResetResults();
    JudgeMissionAt(c.frame, 80, 240);
    EXPECT_TRUE(IsMissionOver());
    const MissionOutcome& o = GetMissionOutcome();
    EXPECT_EQ(o.cleared, 1);
    EXPECT_EQ(o.clearSeconds, c.seconds);
    EXPECT_EQ(o.moves, 0);  // the player has not been clicked anywhere since its reset
    EXPECT_EQ(o.score, c.score);
    EXPECT_EQ(o.rankIndex, c.rank);
  }
}

TEST_F(Judge, APulseCatchesEveryPointInsideOrOnItsCircle) {
  struct Case {
    int radius, px, py;
    bool caught;
  };
  // Pulse centre (1000, 240).
  const Case cases[] = {
      {50, 1000, 240, true},  {50, 1050, 240, true},  {50, 1051, 240, false},
      {50, 950, 240, true},   {50, 1000, 190, true},  {50, 1000, 291, false},
      {50, 1030, 280, true},  {50, 970, 200, true},   {50, 1031, 280, false},  // 30² + 40² = 50²
      {50, 1036, 276, false},  // 36² + 36² = 2592 > 2500
      {0, 1000, 240, true},   {0, 1001, 240, false},  {0, 1000, 239, false},
      {-1, 1000, 240, false}, {-5, 1000, 240, false},  // still a warning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " at " << c.px << "," << c.py);
    ResetResults();
    ResetPulses();
    PlacePulse(12, test::MakePulse(1000, 240, c.radius));
    JudgeMissionAt(500, c.px, c.py);
    EXPECT_EQ(Caught(), c.caught);
    if (!c.caught) {
      EXPECT_TRUE(Undecided());
    }
  }
}

TEST_F(Judge, FreedSlotsCatchNobody) {
  PulseRecord freed = test::MakePulse(1000, 240, 50);
  freed.active = 0;
  PlacePulse(12, freed);
  JudgeMissionAt(500, 1000, 240);
  EXPECT_TRUE(Undecided());
}

TEST_F(Judge, EverySlotIsScannedAndManyCapturesGiveOneOutcome) {
  for (int slot : {0, 57, 99}) {
    SCOPED_TRACE(slot);
    ResetResults();
    ResetPulses();
    PlacePulse(slot, test::MakePulse(2000, 240, 10));
    JudgeMissionAt(700, 2000, 240);
    EXPECT_TRUE(Caught());
  }

  ResetResults();
  ResetPulses();
  PlacePulse(0, test::MakePulse(2000, 240, 10));
  PlacePulse(1, test::MakePulse(2005, 240, 0));  // misses
  PlacePulse(50, test::MakePulse(2010, 250, 20));
  PlacePulse(99, test::MakePulse(1990, 230, 100));
  JudgeMissionAt(700, 2000, 240);
  const MissionOutcome& o = GetMissionOutcome();
  EXPECT_EQ(o.cleared, 0);
  EXPECT_EQ(o.score, 0);
  EXPECT_EQ(o.rankIndex, 0);
  EXPECT_EQ(o.clearSeconds, 0);
  EXPECT_EQ(o.moves, 0);
}

// A full-grown Easy pulse at its leftmost centre, x 180, reaches exactly x 80 on its row.
TEST_F(Judge, ACaptureInTheFrameOfTheReturnHomeFailsTheMission) {
  PlacePulse(99, test::MakePulse(180, 240, 100));
  JudgeMissionAt(900, 5840, 300);
  JudgeMissionAt(1799, 80, 240);
  const MissionOutcome& o = GetMissionOutcome();
  EXPECT_EQ(o.cleared, 0);
  EXPECT_EQ(o.score, 0);
  EXPECT_EQ(o.rankIndex, 0);
  EXPECT_EQ(o.clearSeconds, 59);  // stored on the clear just before the capture
  EXPECT_EQ(o.moves, 0);

  // One pixel further left the same pulse misses, and the clear stands.
  ResetResults();
  JudgeMissionAt(1799, 79, 240);
  EXPECT_EQ(GetMissionOutcome().cleared, 1);
  EXPECT_EQ(GetMissionOutcome().score, 941);
}

// Pulses as the field makes them: seed 1 on Easy puts the first one at (180, 422) in frame 30.
TEST_F(Judge, AGrowingPulseCatchesOnlyOnceItsRadiusReachesZero) {
  SeedRandom(1);
  for (int frame = 1; frame <= 39; ++frame) {
    UpdatePulses(frame);
    JudgeMissionAt(frame, 180, 422);  // the centre, at radius -50 .. -5
  }
  EXPECT_TRUE(Undecided());
  UpdatePulses(40);  // radius 0
  JudgeMissionAt(40, 181, 422);
  EXPECT_TRUE(Undecided());
  JudgeMissionAt(40, 180, 422);
  EXPECT_TRUE(Caught());

  ResetResults();
  for (int frame = 41; frame <= 60; ++frame) UpdatePulses(frame);  // radius 100
  JudgeMissionAt(60, 180, 322);
  EXPECT_TRUE(Caught());
  ResetResults();
  JudgeMissionAt(60, 180, 321);
  EXPECT_TRUE(Undecided());
  UpdatePulses(61);  // grown past full size: gone
  JudgeMissionAt(61, 180, 422);
  EXPECT_TRUE(Undecided());
}

TEST_F(Judge, JudgesThePlayersOwnPosition) {
  // The player stands at its start, (40, 240).
  PlacePulse(3, test::MakePulse(41, 240, 0));
  JudgeMission(5);
  EXPECT_TRUE(Undecided());
  PlacePulse(4, test::MakePulse(40, 240, 0));
  JudgeMission(5);
  EXPECT_TRUE(Caught());
  EXPECT_TRUE(IsMissionOver());
}

// Two clicks: one just right of the start sends the player right until the field's end holds it,
// one just left of it there sends it all the way back.
TEST_F(Judge, AWalkToTheGoalAndBackClearsWithThePlayersMoves) {
  int frame = 1;
  PlayFrame(frame, 1, 45, 240);  // the player steps to 50, 10 px a frame from here on
  for (++frame; frame <= 579; ++frame) PlayFrame(frame);
  EXPECT_EQ(GetPlayerX(), 5830);
  EXPECT_FALSE(IsTurnedAround());
  PlayFrame(frame++);  // 580: x 5840
  EXPECT_TRUE(IsTurnedAround());
  for (; frame < 600; ++frame) PlayFrame(frame);
  ASSERT_EQ(GetPlayerX(), 5920);
  ASSERT_EQ(GetCameraX(), 5280);

  PlayFrame(frame, 1, 635, 240);  // 600: aims at field x 5915 and steps to 5910
  for (++frame; frame <= 1182; ++frame) PlayFrame(frame);
  EXPECT_EQ(GetPlayerX(), 90);
  EXPECT_TRUE(Undecided());
  EXPECT_FALSE(IsMissionOver());

  PlayFrame(1183);  // x 80: home
  EXPECT_TRUE(IsMissionOver());
  const MissionOutcome& o = GetMissionOutcome();
  EXPECT_EQ(o.cleared, 1);
  EXPECT_EQ(o.moves, 2);
  EXPECT_EQ(o.clearSeconds, 39);
  EXPECT_EQ(o.score, 959);
  EXPECT_STREQ(GetRankLabel(o.rankIndex), "SS");
}

}  // namespace
