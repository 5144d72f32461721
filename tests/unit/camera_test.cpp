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
#include "support/mission_steps.h"

namespace {

using headless::Call;
using headless::Record;

class CameraTest : public test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  // Returns copies of just the records that draw() added, by remembering the length of the list
  // beforehand. This needs a draw that appends without starting a new pass, since a cleared list
  // would make the old length meaningless.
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
  // The camera is x - 320 held within 0..5280, and the grid offset is its remainder by 80: x 2999
  // gives 2679, and 2679 - 33 * 80 = 39. The pairs 320/321 and 5599/5600 sit on either side of
  // where the clamping begins and ends.
  const Case cases[] = {{40, 0, 0},      {320, 0, 0},      {321, 1, 1},      {399, 79, 79},
                        {400, 80, 0},    {2999, 2679, 39}, {5599, 5279, 79}, {5600, 5280, 0},
                        {5601, 5280, 0}, {5920, 5280, 0}};
  for (const Case& c : cases) {
    test::RestartWalk();
    test::PlacePlayerAt(c.x);
    EXPECT_EQ(GetCameraX(), c.cameraX) << c.x;
    EXPECT_EQ(GetGridOffsetX(), c.gridOffsetX) << c.x;
    EXPECT_EQ(GetCameraY(), 0);
  }
}

TEST_F(CameraTest, TheCameraNeverMovesVertically) {
  for (int y : {0, 1, 79, 240, 241, 400, 479, 480}) {
    test::RestartWalk();
    test::WalkToField(40, y);
    // Proves that the walk really got to that height, within 5 pixels; otherwise a character that
    // never left the start would pass the camera checks below.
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
  // Zones shift by the whole camera position, the grid only by its remainder by 80. At x 5000 the
  // camera is at 4680, so the grid goes to -40, the start zone to -4680 and the goal zone to 5840
  // - 4680 = 1160.
  const Case cases[] = {
      {40, 0, 0, 5840}, {321, -1, -1, 5839}, {5000, -40, -4680, 1160}, {5601, 0, -5280, 560}};
  for (const Case& c : cases) {
    test::RestartWalk();
    test::PlacePlayerAt(c.x);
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
              std::make_tuple(c.startLeft, 0, c.startLeft + 80, 480))
        << c.x;
    EXPECT_EQ(goal.color, 0xFF0000u);
    EXPECT_EQ(std::make_tuple(goal.x, goal.y, goal.x2, goal.y2),
              std::make_tuple(c.goalLeft, 0, c.goalLeft + 80, 480))
        << c.x;
    EXPECT_TRUE(start.flag && goal.flag);
    // Blending has to be off again at the end, or whatever is drawn after the field would be
    // blended too.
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
  // The camera is at 0 here, so the picture's corner lies 11 left of and 9 above the character's
  // starting position (40, 240).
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
  // The click is level with the character and 5 pixels to its right, so the direction is exactly
  // horizontal and each step adds 10 to x alone.
  Pass(test::kLeft, 45, 240);  // walks right for good
  std::vector<int> gridX;
  for (int i = 0; i < 30; ++i) {
    Pass();
    // The grid is the first picture of a frame, and the records start afresh with each pass, so
    // index 0 is this frame's grid. Entry i belongs to x = 60 + 10 * i, which makes entry 27 the
    // first beyond 320.
    gridX.push_back(test::Records(Call::Picture)[0].x);
  }
  // x 60..350: the camera starts to follow at 330, so the grid shifts by 10 a frame from there.
  EXPECT_EQ(gridX[26], 0);  // x 320
  EXPECT_EQ(gridX[27], -10);
  EXPECT_EQ(gridX[28], -20);
  EXPECT_EQ(GetCameraX(), 30);
}

}  // namespace
