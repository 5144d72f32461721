// The HUD: time, progress bar, phase line and distance, computed per play frame, drawn every frame.
#include "mission/hud.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/judge.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "scenes/scene_controller.h"
#include "support/game_test.h"
#include "support/mission_steps.h"

namespace {

using headless::Call;
using headless::Record;

// Checks the HUD in two steps: UpdateHudValues computes the figures from a frame number and the
// player's position, then UpdateUI draws what was last computed. Most tests place the player, call
// both by hand and compare the recorded boxes and texts with exact pixels, colours and strings.
// The last one runs real passes through the countdown instead, to see which values are on screen
// before and after play begins. Turnaround state comes from the judge, so a test that needs the
// return leg has to call JudgeMission first.
class HudTest : public test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
  }
  // Records of one UpdateUI call.
  std::vector<Record> Drawn() {
    // The pass's record list may already hold earlier calls, so its length is noted first and only
    // what UpdateUI appends is copied out.
    const size_t from = headless::PassRecords().size();
    UpdateUI();
    const auto& all = headless::PassRecords();
    return std::vector<Record>(all.begin() + static_cast<long>(from), all.end());
  }
  // Keeps drawing order, so an index identifies an element: boxes are track, marker, bar; texts
  // are time, phase line, distance.
  static std::vector<Record> Of(const std::vector<Record>& records, Call call) {
    std::vector<Record> out;
    for (const Record& r : records) {
      if (r.call == call) out.push_back(r);
    }
    return out;
  }
};

TEST_F(HudTest, TimeIsShownWithTwoDecimalsInAFieldOfFive) {
  // Time is frames / 30, rounded: 299 / 30 = 9.966… gives " 9.97". Shorter times are padded to
  // five characters, while 3000 frames give "100.00", which widens the field rather than being
  // cut.
  const std::pair<int, const char*> cases[] = {{0, " 0.00"},   {1, " 0.03"},    {2, " 0.07"},
                                               {30, " 1.00"},  {45, " 1.50"},   {299, " 9.97"},
                                               {300, "10.00"}, {1799, "59.97"}, {3000, "100.00"}};
  for (auto [frames, text] : cases) {
    UpdateHudValues(frames);
    const auto texts = Of(Drawn(), Call::FontText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, text) << frames;
    EXPECT_EQ(std::make_tuple(texts[0].x, texts[0].y), std::make_tuple(5, 5));
    EXPECT_EQ(texts[0].color, 0x00FF00u);
    EXPECT_EQ(texts[0].handle, GetFontMedium());
  }
}

TEST_F(HudTest, TheTrackMarkerBarAndDistanceFollowThePlayersWholePixelX) {
  struct Case {
    int x;
    int bar;  // green width
    const char* distance;
  };
  // The bar is x * 525 / 5920 with the fraction dropped: 11 gives 0.98, so 0, and 12 gives 1.06,
  // so 1. The distance is (5920 - x) / 10, also cut: 3001 leaves 2919, so 291.
  const Case cases[] = {{0, 0, "After 592m"},     {11, 0, "After 590m"},
                        {12, 1, "After 590m"},    {40, 3, "After 588m"},
                        {1000, 88, "After 492m"}, {3001, 266, "After 291m"},
                        {5839, 517, "After 8m"},  {5840, 517, "After 8m"}};
  for (const Case& c : cases) {
    test::RestartWalk();
    test::PlacePlayerAt(c.x);
    UpdateHudValues(1);
    EXPECT_EQ(GetHudProgress(), c.bar) << c.x;
    const auto drawn = Drawn();
    const auto boxes = Of(drawn, Call::Box);
    ASSERT_EQ(boxes.size(), c.bar > 0 ? 3u : 2u) << c.x;  // no green at all while the bar is 0
    EXPECT_EQ(std::make_tuple(boxes[0].x, boxes[0].y, boxes[0].x2, boxes[0].y2, boxes[0].color),
              std::make_tuple(110, 460, 635, 470, 0xFFFFFFu));
    // The marker covers the goal end of the track. At x 5840 the bar ends at 110 + 517 = 627, one
    // pixel short of it.
    EXPECT_EQ(std::make_tuple(boxes[1].x, boxes[1].y, boxes[1].x2, boxes[1].y2, boxes[1].color),
              std::make_tuple(628, 460, 635, 470, 0xFF0000u));
    if (c.bar > 0) {
      EXPECT_EQ(std::make_tuple(boxes[2].x, boxes[2].y, boxes[2].x2, boxes[2].y2, boxes[2].color),
                std::make_tuple(110, 465, 110 + c.bar, 470, 0x00FF00u))
          << c.x;
    }
    for (const Record& b : boxes) EXPECT_TRUE(b.flag);
    const auto texts = Of(drawn, Call::FontText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "Mission : Infiltration");
    EXPECT_EQ(std::make_tuple(texts[1].x, texts[1].y), std::make_tuple(365, 5));
    EXPECT_EQ(texts[2].text, c.distance) << c.x;
    EXPECT_EQ(std::make_tuple(texts[2].x, texts[2].y), std::make_tuple(5, 460));
    EXPECT_EQ(texts[2].color, 0x00FF00u);
    EXPECT_EQ(texts[2].handle, GetFontSmall());
  }
}

TEST_F(HudTest, TheBarNeverPassesTheTracksEnd) {
  test::PlacePlayerAt(5920);
  UpdateHudValues(1);
  // 524 or 525: the factor sits a hair below 525/5920.
  EXPECT_GE(GetHudProgress(), 524);
  // The track is 635 - 110 = 525 pixels wide, so either accepted width stays inside it.
  EXPECT_LE(110 + GetHudProgress(), 635);
}

TEST_F(HudTest, AfterTheTurnaroundThePhaseLineChangesAndTheDistanceCountsBackHome) {
  test::PlacePlayerAt(5840);
  UpdateHudValues(1);
  EXPECT_EQ(GetHudDistance(), 8);  // computed before the judge turns the mission round
  EXPECT_EQ(GetHudPhase(), 0);
  // x 5840 is the first position that turns the mission round. The HUD picks this up only at the
  // next UpdateHudValues.
  JudgeMission(1);
  ASSERT_TRUE(IsTurnedAround());

  // Homeward the distance is x / 10, cut to whole metres, so 89 and 80 both read 8 and 79 reads 7.
  const std::pair<int, const char*> cases[] = {{5840, "After 584m"},
                                               {3001, "After 300m"},
                                               {89, "After 8m"},
                                               {80, "After 8m"},
                                               {79, "After 7m"}};
  for (auto [x, distance] : cases) {
    // The restart must leave the turnaround standing, since the return line is expected for each
    // position.
    test::RestartWalk();
    test::PlacePlayerAt(x);
    UpdateHudValues(2);
    const auto texts = Of(Drawn(), Call::FontText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "Mission : Return");
    EXPECT_EQ(std::make_tuple(texts[1].x, texts[1].y), std::make_tuple(415, 5));
    EXPECT_EQ(texts[1].color, 0x00FF00u);
    EXPECT_EQ(texts[1].handle, GetFontMedium());
    EXPECT_EQ(texts[2].text, distance) << x;
  }
  // The bar follows x on the way back too.
  EXPECT_EQ(GetHudProgress(), 7);
}

TEST_F(HudTest, TheCountdownShowsTheResetValuesAndTheFirstPlayFrameTheRealOnes) {
  // The difficulty has to be valid before the first mission pass, which otherwise aborts.
  SetDifficulty(0);
  SetScene(SceneId::Mission);
  Pass();
  EXPECT_TRUE(test::Drew(" 0.00"));
  EXPECT_TRUE(test::Drew("Mission : Infiltration"));
  EXPECT_TRUE(test::Drew("After 0m"));
  EXPECT_EQ(test::Records(Call::Box).size(), 4u);  // two zones, track, marker: no bar
  // With the pass above this makes 89: the countdown and the bare frame. The next pass is the
  // first play frame.
  Passes(88);
  Pass();
  EXPECT_TRUE(test::Drew(" 0.03"));
  EXPECT_TRUE(test::Drew("After 588m"));
  const auto boxes = test::Records(Call::Box);
  ASSERT_EQ(boxes.size(), 5u);
  // The player starts at x 40, which gives a bar of 3: 110 + 3 = 113.
  EXPECT_EQ(boxes[4].x2, 113);
}

}  // namespace
