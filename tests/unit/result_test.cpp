// The result screen: one line a second, a click to show all, a click to leave.
#include "results/screen.h"

#include <climits>

#include "assets/assets.h"
#include "results/score.h"
#include "scenes/scene_controller.h"
#include "scenes/scene_controller_testing.h"
#include "support/game_test.h"

namespace {

using headless::Call;

const std::vector<std::string> kLabels = {"RESULT",    "Mission", "ClearTime",
                                          "MoveCount", "Score",   "Rank"};

class ResultTest : public test::GameTest {
 protected:
  // Opens the result screen after a mission of the given outcome.
  void Enter(bool cleared, int frames, int moves) {
    Start();
    Passes(7);  // the result screen keeps time by the frame counter; any start will do
    SetCleared(cleared ? 1 : 0);
    if (cleared) {
      SetClearTime(frames);
      SetMoveCount(moves);
    }
    ComputeScore();
    SetScene(SceneId::Result);
  }
  // Texts drawn after the labels, i.e. the values and the prompt, with their font sizes.
  std::vector<std::pair<std::string, int>> Values() {
    std::vector<std::pair<std::string, int>> out;
    const auto texts = test::Records(Call::FontText);
    for (size_t i = kLabels.size(); i < texts.size(); ++i) {
      out.emplace_back(texts[i].text, headless::FontSize(texts[i].handle));
    }
    return out;
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (const auto& r : test::Records(Call::FontText)) {
      if (r.color == 0x00FF00 && r.text != "Left Click To Title.") out.push_back(r.text);
    }
    return out;
  }
};

TEST_F(ResultTest, LinesAppearOneASecondFromTheSecondFrame) {
  Enter(true, 61 * 30 + 12, 42);
  const std::vector<std::pair<std::string, int>> full = {
      {"Cleared", 15}, {"61sec", 15}, {"42", 15},
      {"897", 25},     {"A", 50},     {"Left Click To Title.", 15}};
  // Scene frame -> how many of the lines above are shown.
  std::vector<size_t> shown(123, 0);
  for (int frame = 1; frame <= 122; ++frame) {
    Pass();
    EXPECT_EQ(Labels(), kLabels) << frame;
    const auto pictures = test::Records(Call::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].handle, GetImageGrid());
    shown[frame] = Values().size();
    const auto values = Values();
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], full[i]) << frame;
  }
  const std::pair<int, size_t> table[] = {{1, 0},  {2, 1},  {31, 1},  {32, 2}, {61, 2},
                                          {62, 3}, {92, 4}, {121, 4}, {122, 6}};
  for (auto [frame, count] : table) EXPECT_EQ(shown[frame], count) << "frame " << frame;
  EXPECT_EQ(GetRevealStep(), 4);
  Passes(100);
  EXPECT_EQ(Values().size(), 6u);  // nothing more happens until a click
  EXPECT_EQ(GetScene(), SceneId::Result);
}

// The frame counter wraps after 2^31 passes (over two years) and goes on: the reveal keeps its pace
// wherever the counter stands in the scene's first pass, at the wrap and at -2 and -1 included.
TEST_F(ResultTest, TheRevealKeepsItsPaceWhereverTheFrameCounterStands) {
  for (int first : {INT_MAX - 60, INT_MAX - 1, INT_MAX, INT_MIN, -2, -1, 0}) {
    SCOPED_TRACE(first);
    headless::Reset(kClockStart);
    Enter(true, 61 * 30 + 12, 42);
    SetFrameCountForTest(first);
    std::vector<int> steps(1, -1);  // scene frame -> revealStep after it
    for (int frame = 1; frame <= 125; ++frame) {
      Pass();
      steps.push_back(GetRevealStep());
    }
    EXPECT_TRUE(IsRevealStarted());
    const std::pair<int, int> table[] = {{1, -1}, {2, 0},  {31, 0},  {32, 1},  {61, 1}, {62, 2},
                                         {91, 2}, {92, 3}, {121, 3}, {122, 4}, {125, 4}};
    for (auto [frame, step] : table) EXPECT_EQ(steps[frame], step) << "frame " << frame;
    EXPECT_TRUE(test::Drew("A"));
    EXPECT_TRUE(test::Drew("Left Click To Title."));
  }
}

TEST_F(ResultTest, AFailedMissionShowsNoneAndRankF) {
  Enter(false, 0, 0);
  Pass(test::kLeft);  // a click in the first frame shows everything at once
  const std::vector<std::pair<std::string, int>> expected = {
      {"Failed", 15}, {"none", 15}, {"none", 15},
      {"none", 25},   {"F", 50},    {"Left Click To Title.", 15}};
  EXPECT_EQ(Values(), expected);
  EXPECT_EQ(GetScene(), SceneId::Result);
}

TEST_F(ResultTest, AClickDuringTheRevealShowsAllAndTheNextClickLeavesForAResetTitle) {
  Enter(true, 600, 10);
  Passes(70);  // revealStep 2
  ASSERT_EQ(GetRevealStep(), 2);
  Pass(test::kMiddle);
  EXPECT_EQ(GetRevealStep(), 4);
  EXPECT_EQ(Values().size(), 6u);
  Pass(test::kMiddle);  // held: no second click
  EXPECT_EQ(GetScene(), SceneId::Result);

  const int frameCount = GetFrameCount();
  Pass(0);
  Pass(test::kRight);
  // The leaving frame draws the screen after the reset: grid and labels, no value.
  EXPECT_EQ(Labels(), kLabels);
  EXPECT_TRUE(Values().empty());
  EXPECT_EQ(GetScene(), SceneId::Title);
  EXPECT_EQ(GetMissionOutcome().rankIndex, -1);
  EXPECT_EQ(GetMissionOutcome().cleared, 0);
  EXPECT_EQ(GetRevealStep(), -1);
  EXPECT_FALSE(IsRevealStarted());
  EXPECT_EQ(GetFrameCount(), frameCount + 2);  // never reset
}

}  // namespace
