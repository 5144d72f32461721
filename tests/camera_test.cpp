// The camera follows the character's whole-pixel x within 0..5280; the field is grid and zones.
#include "mission/camera.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "scenes/scene_controller.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using headless::Record;

class CameraTest : public test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  // A character back at the start, with no button held.
  void Restart() {
    ResetPlayer();
    ResetCamera();
    ResetMouse();
  }
  // The player and camera steps of a play frame.
  void Frame(int buttons = 0, int x = 0, int y = 0) {
    headless::SetMouse(buttons, x, y);
    UpdateMouse();
    UpdateCursor();
    UpdatePlayer();
    UpdateCamera();
  }
  // Clicks at a field point (through the screen the camera shows) and walks until it stands.
  void WalkToField(int fx, int fy) {
    Frame(test::kLeft, fx - GetCameraX(), fy - GetCameraY());
    for (int i = 0; i < 1000 && IsPlayerMoving(); ++i) Frame();
  }
  // Walks along y 240 to the multiple of 10 at or below x (10-px steps from 40 land on them
  // exactly), then takes one slanted step whose x part carries it to x + 0.5.
  void PlaceAt(int x) {
    const int base = x - x % 10;
    for (int legs = 0; GetPlayerX() != base; ++legs) {
      ASSERT_LT(legs, 30) << "stuck at " << GetPlayerX() << " on the way to " << base;
      // In legs to points on the screen, as a player would click.
      const int camera = GetCameraX();
      // A walk along 10-px steps stops on the multiple of 10 nearest its destination.
      int leg = base > GetPlayerX() ? std::min(base, camera + 639) : std::max(base, camera);
      if (leg % 10 == 5) leg += base > GetPlayerX() ? -1 : 1;  // no multiple strictly inside
      WalkToField(leg, 240);
    }
    const double part = x % 10 + 0.5;
    if (part > 1) {
      const int dy = 100;
      const int dx = static_cast<int>(std::lround(part * dy / std::sqrt(100 - part * part)));
      Frame(test::kLeft, base + dx - GetCameraX(), 240 + dy);
    }
    ASSERT_EQ(GetPlayerX(), x);
  }
  std::vector<Record> DrawnBy(void (*draw)()) {
    const size_t from = headless::PassRecords().size();
    draw();
    const auto& all = headless::PassRecords();
    return std::vector<Record>(all.begin() + static_cast<long>(from), all.end());
  }
};

TEST_F(CameraTest, TheCameraKeepsTheCharacterAtScreenX320BetweenTheFieldsEnds) {
  struct Case {
    int x, cameraX, gridOffsetX;
  };
  const Case cases[] = {{40, 0, 0},     {320, 0, 0},       {321, 1, 1},       {399, 79, 79},
                        {400, 80, 0},   {2999, 2679, 39},  {5599, 5279, 79},  {5600, 5280, 0},
                        {5601, 5280, 0}, {5920, 5280, 0}};
  for (const Case& c : cases) {
    Restart();
    PlaceAt(c.x);
    EXPECT_EQ(GetCameraX(), c.cameraX) << c.x;
    EXPECT_EQ(GetGridOffsetX(), c.gridOffsetX) << c.x;
    EXPECT_EQ(GetCameraY(), 0);
  }
}

TEST_F(CameraTest, TheCameraNeverMovesVertically) {
  for (int y : {0, 1, 79, 240, 241, 400, 479, 480}) {
    Restart();
    WalkToField(40, y);
    ASSERT_NEAR(GetPlayerPosY(), y, 5) << y;
    EXPECT_EQ(GetCameraY(), 0) << y;
    EXPECT_EQ(GetGridOffsetY(), 0) << y;
  }
}

TEST_F(CameraTest, TheFieldIsTheShiftedGridUnderBothZonesAtOpacity150) {
  struct Case {
    int x;
    int gridX;
    int startLeft, goalLeft;  // screen x of each zone's left edge
  };
  const Case cases[] = {{40, 0, 0, 5840}, {321, -1, -1, 5839}, {5000, -40, -4680, 1160},
                        {5601, 0, -5280, 560}};
  for (const Case& c : cases) {
    Restart();
    PlaceAt(c.x);
    const auto drawn = DrawnBy(DrawField);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].call, Call::Picture);
    EXPECT_EQ(drawn[0].handle, GetImageGrid());
    EXPECT_EQ(drawn[0].x, c.gridX) << c.x;
    EXPECT_EQ(drawn[0].y, 0);
    EXPECT_TRUE(drawn[0].flag);
    EXPECT_EQ(drawn[1].call, Call::Blend);
    EXPECT_TRUE(drawn[1].flag);
    EXPECT_EQ(drawn[1].value, 150);
    // Both zones every frame, the far one too: drawing clips it away.
    const Record& start = drawn[2];
    const Record& goal = drawn[3];
    EXPECT_EQ(start.color, 0x00FF00u);
    EXPECT_EQ(std::make_tuple(start.x, start.y, start.x2, start.y2),
              std::make_tuple(c.startLeft, 0, c.startLeft + 80, 480)) << c.x;
    EXPECT_EQ(goal.color, 0xFF0000u);
    EXPECT_EQ(std::make_tuple(goal.x, goal.y, goal.x2, goal.y2),
              std::make_tuple(c.goalLeft, 0, c.goalLeft + 80, 480)) << c.x;
    EXPECT_TRUE(start.flag && goal.flag);
    EXPECT_EQ(drawn[4].call, Call::Blend);
    EXPECT_FALSE(drawn[4].flag);
  }
}

TEST_F(CameraTest, AtTheStartTheFirstMissionFrameShowsTheStartZoneAndTheCharacterAt29_231) {
  SetDifficulty(0);
  SetScene(SceneId::Mission);
  Pass();
  const auto pictures = test::Records(Call::Picture);
  ASSERT_GE(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].handle, GetImageGrid());
  EXPECT_EQ(pictures[0].x, 0);
  EXPECT_EQ(pictures[1].handle, GetImageCharacter());
  EXPECT_EQ(pictures[1].x, 29);
  EXPECT_EQ(pictures[1].y, 231);
  const auto boxes = test::Records(Call::Box);
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(std::make_tuple(boxes[0].x, boxes[0].x2), std::make_tuple(0, 80));
}

TEST_F(CameraTest, ThePlayFramesScrollTheGridAsTheCharacterWalksRight) {
  SetDifficulty(0);
  SetScene(SceneId::Mission);
  Passes(89);
  Pass(test::kLeft, 45, 240);  // walks right for good
  std::vector<int> gridX;
  for (int i = 0; i < 30; ++i) {
    Pass();
    gridX.push_back(test::Records(Call::Picture)[0].x);
  }
  // x 60..350: the camera starts to follow at 330, so the grid shifts by 10 a frame from there.
  EXPECT_EQ(gridX[26], 0);  // x 320
  EXPECT_EQ(gridX[27], -10);
  EXPECT_EQ(gridX[28], -20);
  EXPECT_EQ(GetCameraX(), 30);
}

}  // namespace
