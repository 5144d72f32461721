// The character: one aimed step per click, the strict arrival window, the clamps and the drawing.
#include "mission/player.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/geometry.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "scenes/scene_controller.h"
#include "support/game_test.h"
#include "support/mission_steps.h"

namespace {

using headless::Call;

// The step a click aims from (px, py): 10 px toward the destination, from whole-pixel differences.
struct Course {
  double vx, vy;
};
Course AimFrom(double px, double py, int tx, int ty) {
  const double a = std::atan2(static_cast<int>(ty - py), static_cast<int>(tx - px));
  return {10 * std::cos(a), 10 * std::sin(a)};
}

// Runs the player and the camera as a play frame does, without pulses or judge in the way.
class PlayerTest : public test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  // Frames after a press at screen (x, y); returns how many of them took a step.
  int ClickAndWalk(int x, int y, int frames) {
    test::WalkFrame(test::kLeft, x, y);
    int steps = IsPlayerMoving() ? 1 : 0;
    for (int i = 1; i < frames; ++i) {
      test::WalkFrame();
      steps += IsPlayerMoving() ? 1 : 0;
    }
    return steps;
  }
};

TEST_F(PlayerTest, ADiagonalClickTakesEightStepsOfSevenPixelsAndStopsInsideTheWindow) {
  EXPECT_EQ(ClickAndWalk(100, 300, 20), 8);
  EXPECT_EQ(GetMoveCount(), 1);
  const double stop = 40 + 8 * 10 / std::sqrt(2.0);  // 96.57: the first point past 95
  EXPECT_NEAR(GetPlayerPosX(), stop, 1e-9);
  EXPECT_NEAR(GetPlayerPosY(), 200 + stop, 1e-9);
  EXPECT_EQ(GetPlayerX(), 96);
  EXPECT_EQ(GetPlayerY(), 296);
  EXPECT_EQ(GetTargetX(), 100);
  EXPECT_EQ(GetTargetY(), 300);
  EXPECT_FALSE(IsPlayerMoving());
}

TEST_F(PlayerTest, AStepThatNeverLandsStrictlyInsideTheWindowWalksOnToTheFieldEdge) {
  // (45, 240) from (40, 240): 40 is on the window's edge, not inside; 50, 60, ... never are.
  test::WalkFrame(test::kLeft, 45, 240);
  EXPECT_EQ(GetPlayerPosX(), 50.0);
  for (int i = 0; i < 700; ++i) test::WalkFrame();
  EXPECT_EQ(GetPlayerPosX(), 5920.0);
  EXPECT_EQ(GetPlayerPosY(), 240.0);
  EXPECT_TRUE(IsPlayerMoving());  // still walking, crosshair and all
  EXPECT_EQ(GetTargetX(), 45);  // the destination is never clamped
  EXPECT_EQ(GetMoveCount(), 1);
}

TEST_F(PlayerTest, EachUpdateClampsThePositionToTheField) {
  struct Case {
    int x, y;  // clicked screen point, camera at 0
    double wantX, wantY;  // where it is held
  };
  const Case cases[] = {
      {35, 240, 0.0, 240.0},  // walks left off the edge
      {40, 700, 40.0, 480.0},  // the cursor may lie outside the window
      {40, -300, 40.0, 0.0},
  };
  for (const Case& c : cases) {
    ResetPlayer();
    ResetCamera();
    test::WalkFrame();
    ClickAndWalk(c.x, c.y, 40);
    EXPECT_NEAR(GetPlayerPosX(), c.wantX, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(GetPlayerPosY(), c.wantY, 1e-9) << c.x << "," << c.y;
    EXPECT_GE(GetPlayerPosX(), 0.0);
    EXPECT_GE(GetPlayerPosY(), 0.0);
    EXPECT_LE(GetPlayerPosY(), 480.0);
    EXPECT_TRUE(IsPlayerMoving());
  }
  // A step that would carry y from 476.57 to 486.57 ends on the bound in that same update.
  ResetPlayer();
  ResetCamera();
  test::WalkFrame();
  ClickAndWalk(100, 300, 20);  // stands at (96.57, 296.57)
  ClickAndWalk(96, 600, 18);  // straight down: the whole-pixel difference in x is 0
  const double before = 40 + 80 / std::sqrt(2.0) + 200 + 180;
  ASSERT_NEAR(GetPlayerPosY(), before, 1e-9);
  test::WalkFrame();
  EXPECT_EQ(GetPlayerPosY(), 480.0);
}

TEST_F(PlayerTest, AClickInsideTheWindowCountsAsAMoveButDoesNotWalk) {
  const struct { int x, y; } clicks[] = {{40, 240}, {44, 244}, {36, 236}, {43, 237}};
  int count = 0;
  for (auto c : clicks) {
    test::WalkFrame(test::kLeft, c.x, c.y);
    test::WalkFrame();
    EXPECT_EQ(GetMoveCount(), ++count);
    EXPECT_EQ(GetPlayerPosX(), 40.0) << c.x << "," << c.y;
    EXPECT_EQ(GetPlayerPosY(), 240.0) << c.x << "," << c.y;
    EXPECT_FALSE(IsPlayerMoving());
  }
  // Just on the window's edge is outside it.
  test::WalkFrame(test::kLeft, 45, 245);
  EXPECT_TRUE(IsPlayerMoving());
  EXPECT_EQ(GetMoveCount(), count + 1);
}

TEST_F(PlayerTest, ANewClickReaimsTheStepFromWhereTheCharacterStands) {
  ClickAndWalk(45, 240, 10);  // at 140, walking right
  ASSERT_EQ(GetPlayerPosX(), 140.0);
  test::WalkFrame(test::kLeft, 140, 340);  // straight down
  EXPECT_NEAR(GetPlayerPosX(), 140.0, 1e-9);
  EXPECT_NEAR(GetPlayerPosY(), 250.0, 1e-9);
  EXPECT_EQ(GetMoveCount(), 2);
  // The step is aimed from whole-pixel differences: (9.43, 3.43) counts as (9, 3).
  ResetPlayer();
  ResetCamera();
  test::WalkFrame();
  ClickAndWalk(100, 300, 20);  // stands at (96.57, 296.57)
  const double x = GetPlayerPosX(), y = GetPlayerPosY();
  test::WalkFrame(test::kLeft, 106, 300);
  EXPECT_NEAR(GetPlayerPosX(), x + 90 / std::sqrt(90.0), 1e-9);
  EXPECT_NEAR(GetPlayerPosY(), y + 30 / std::sqrt(90.0), 1e-9);
}

TEST_F(PlayerTest, AClickIsReadAgainstTheCameraThePlayerSawNotTheOneAfterTheStep) {
  ClickAndWalk(45, 240, 60);  // x 640, camera 320
  const int seen = GetCameraX();
  ASSERT_EQ(seen, 320);
  test::WalkFrame(test::kLeft, 500, 100);
  EXPECT_EQ(GetTargetX(), seen + 500);
  EXPECT_EQ(GetTargetY(), 100);
  EXPECT_NE(GetCameraX(), seen);  // the camera moved with this very step
}

// A cursor far off the window, as a hand-made recording or a stray reading may give, counts as the
// reach in its direction: the character heads that way and every sum, down to where the crosshair
// is drawn, stays in range (the sanitizer build stops on any that does not).
TEST_F(PlayerTest, ACursorBeyondReachCountsAsTheReachInItsDirection) {
  struct Case {
    int x, y;  // the cursor, on the screen
    int wantX, wantY;  // the destination, from the camera the click was made on
  };
  const Case cases[] = {
      {INT_MAX, 240, kCursorReach, 240},
      {INT_MIN, 240, -kCursorReach, 240},
      {320, INT_MIN, 320, -kCursorReach},
      {320, INT_MAX, 320, kCursorReach},
      {INT_MIN, INT_MAX, -kCursorReach, kCursorReach},
      {kCursorReach, -kCursorReach, kCursorReach, -kCursorReach},  // the reach itself, as it is
      {kCursorReach + 1, -kCursorReach - 1, kCursorReach, -kCursorReach},
  };
  for (const Case& c : cases) {
    test::RestartWalk();
    ClickAndWalk(620, 240, 41);  // at x 450, the field scrolled by 130
    const int seen = GetCameraX();
    ASSERT_EQ(seen, 130);
    const double x = GetPlayerPosX(), y = GetPlayerPosY();
    test::WalkFrame(test::kLeft, c.x, c.y);
    EXPECT_EQ(GetTargetX(), seen + c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(GetTargetY(), c.wantY) << c.x << "," << c.y;
    // What the record keeps: the cursor as it was taken, on the screen.
    int takenX = 0, takenY = 0;
    EXPECT_TRUE(GetClickTaken(&takenX, &takenY)) << c.x << "," << c.y;
    EXPECT_EQ(takenX, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(takenY, c.wantY) << c.x << "," << c.y;
    // One step toward it, clamped to the field.
    const Course want = AimFrom(x, y, GetTargetX(), GetTargetY());
    EXPECT_NEAR(GetPlayerPosX(), std::clamp(x + want.vx, 0.0, 5920.0), 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(GetPlayerPosY(), std::clamp(y + want.vy, 0.0, 480.0), 1e-9) << c.x << "," << c.y;
    ASSERT_TRUE(IsPlayerMoving());
    DrawPlayer();
    const auto drawn = test::Records(Call::Picture);
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(drawn.back().handle, GetImageCrosshair());
    EXPECT_EQ(drawn.back().x, GetTargetX() - 25 - GetCameraX());
    EXPECT_EQ(drawn.back().y, GetTargetY() - 25 - GetCameraY());
    // Held down, the button takes nothing in the next pass.
    test::WalkFrame(test::kLeft, c.x, c.y);
    EXPECT_FALSE(GetClickTaken(&takenX, &takenY)) << c.x << "," << c.y;
  }
}

// Drawing, through whole mission frames.
class PlayerDrawTest : public test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
    SetDifficulty(0);
    SetScene(SceneId::Mission);
    Passes(89);
  }
  std::vector<headless::Record> Pictures(int image) {
    std::vector<headless::Record> out;
    for (const auto& r : test::Records(Call::Picture)) {
      if (r.handle == image) out.push_back(r);
    }
    return out;
  }
};

TEST_F(PlayerDrawTest, TheCrosshairMarksTheDestinationOnlyWhileWalking) {
  Pass(test::kLeft, 100, 300);
  auto character = Pictures(GetImageCharacter());
  auto crosshair = Pictures(GetImageCrosshair());
  ASSERT_EQ(character.size(), 1u);
  ASSERT_EQ(crosshair.size(), 1u);
  EXPECT_EQ(character[0].x, 36);  // 47.07 - 11
  EXPECT_EQ(character[0].y, 238);  // 247.07 - 9
  EXPECT_EQ(crosshair[0].x, 75);
  EXPECT_EQ(crosshair[0].y, 275);
  EXPECT_TRUE(crosshair[0].flag);
  Passes(7);
  EXPECT_EQ(Pictures(GetImageCrosshair()).size(), 1u);  // the eighth step
  Pass();
  EXPECT_TRUE(Pictures(GetImageCrosshair()).empty());
  EXPECT_EQ(Pictures(GetImageCharacter()).size(), 1u);
}

TEST_F(PlayerDrawTest, NearTheLeftEdgeTheCharacterIsDrawnPartlyOffScreenTruncatedTowardZero) {
  Pass(test::kLeft, 0, 200);  // 45 degrees up-left; stops after 5 steps at (4.64, 204.64)
  Passes(6);
  ASSERT_FALSE(IsPlayerMoving());
  ASSERT_NEAR(GetPlayerPosX(), 40 - 50 / std::sqrt(2.0), 1e-9);
  const auto character = Pictures(GetImageCharacter());
  ASSERT_EQ(character.size(), 1u);
  EXPECT_EQ(character[0].x, -6);  // -6.36 toward zero, not -7
  EXPECT_EQ(character[0].y, 195);
}

}  // namespace
