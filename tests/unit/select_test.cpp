// The difficulty selection: centred labels, the hover rectangle, hover rings and the click.
#include "scenes/select.h"

#include <string>

#include "assets/assets.h"
#include "mission/flow.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using headless::Record;

const std::string kLabels[] = {"Easy", "Normal", "Hard", "Extra", "CantClear"};

int LabelWidth(int i) { return headless::TextWidthFor(kLabels[i], 25); }
int LabelX(int i) { return 320 - LabelWidth(i) / 2; }
int LabelY(int i) { return 96 * i + 15; }

// The colour each label was drawn in during the latest pass.
std::vector<uint32_t> LabelColours() {
  std::vector<uint32_t> colours;
  for (const Record& r : test::Records(Call::FontText)) colours.push_back(r.color);
  return colours;
}

// The rings of the latest pass, by their outline: label index from the centre, and radius.
std::vector<std::pair<int, int>> RingsOfPass() {
  std::vector<std::pair<int, int>> rings;
  for (const Record& r : test::Records(Call::Circle)) {
    if (r.flag) continue;
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ((r.y - 23) % 96, 0) << r.y;
    rings.emplace_back((r.y - 23) / 96, r.radius);
  }
  return rings;
}

class SelectTest : public test::GameTest {
 protected:
  // Through the title, as a player gets here, so the title music is playing.
  void StartAtSelect() {
    Start();
    SetScene(SceneId::Title);
    Pass(test::kLeft, 600, 470);
    Pass(0, 600, 470);
    ASSERT_EQ(GetScene(), SceneId::Select);
    ASSERT_EQ(platform::IsSoundPlaying(GetMusicTitle()), 1);
  }
  // A point well inside label i's hover rectangle.
  void PassOn(int i, int buttons = 0) { Pass(buttons, 320, LabelY(i) + 5); }
  void PassOff(int buttons = 0) { Pass(buttons, 20, 470); }
};

TEST_F(SelectTest, LabelsAreCentredByTheirMeasuredWidthOverTheGrid) {
  StartAtSelect();
  PassOff();
  const auto& records = headless::PassRecords();
  const auto pictures = test::Records(Call::Picture);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].handle, GetImageGrid());
  EXPECT_EQ(pictures[0].x, 0);
  EXPECT_EQ(pictures[0].y, 0);
  EXPECT_TRUE(pictures[0].flag);

  const auto widths = test::Records(Call::TextWidth);
  const auto texts = test::Records(Call::FontText);
  ASSERT_EQ(widths.size(), 5u);
  ASSERT_EQ(texts.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GetDifficultyLabel(i), kLabels[i]);
    EXPECT_EQ(widths[i].text, kLabels[i]);
    EXPECT_EQ(widths[i].value, static_cast<int>(kLabels[i].size()));
    EXPECT_EQ(widths[i].handle, GetFontMedium());
    EXPECT_EQ(texts[i].text, kLabels[i]);
    EXPECT_EQ(texts[i].x, LabelX(i)) << kLabels[i];
    EXPECT_EQ(texts[i].y, LabelY(i));
    EXPECT_EQ(texts[i].color, 0xFFFFFFu);
    EXPECT_EQ(texts[i].handle, GetFontMedium());
  }
  // Every width is measured before the grid is drawn.
  size_t lastWidth = 0, grid = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    if (records[k].call == Call::TextWidth) lastWidth = k;
    if (records[k].call == Call::Picture) grid = k;
  }
  EXPECT_LT(lastWidth, grid);
  EXPECT_TRUE(test::Records(Call::Circle).empty());
}

TEST_F(SelectTest, OnlyTheOpenInteriorOfTheUpperFifteenPixelsIsHovered) {
  StartAtSelect();
  struct Case {
    const char* where;
    int dx, dy;  // from the label's top-left point; w is added for columns at the right
    bool fromRight;
    bool hover;
  };
  const Case cases[] = {
      {"just inside the top-left corner", 1, 1, false, true},
      {"top line", 1, 0, false, false},
      {"left column", 0, 1, false, false},
      {"last column inside", -1, 1, true, true},
      {"column at x + w", 0, 1, true, false},
      {"last row inside (height - 1)", 1, 14, false, true},
      {"row at y + 15", 1, 15, false, false},
      {"lower part of the text", 5, 20, false, false},
  };
  for (int i : {0, 4}) {
    for (const Case& c : cases) {
      const int x = LabelX(i) + c.dx + (c.fromRight ? LabelWidth(i) : 0);
      const int y = LabelY(i) + c.dy;
      PassOff();  // forget any earlier hover
      Pass(0, x, y);
      const auto colours = LabelColours();
      ASSERT_EQ(colours.size(), 5u);
      for (int k = 0; k < 5; ++k) {
        const bool grey = c.hover && k == i;
        EXPECT_EQ(colours[k], grey ? 0xAAAAAAu : 0xFFFFFFu) << kLabels[i] << ": " << c.where;
      }
    }
  }
}

TEST_F(SelectTest, PointingAndClickingInOnePassSelectsStopsTheMusicAndDrawsNothing) {
  StartAtSelect();
  PassOff();
  PassOn(2, test::kLeft);
  EXPECT_EQ(GetDifficulty(), 2);
  EXPECT_EQ(GetScene(), SceneId::Mission);
  EXPECT_TRUE(test::Drawings().empty());
  EXPECT_TRUE(test::Records(Call::Blend).empty());
  const auto stops = test::Records(Call::StopSound);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].handle, GetMusicTitle());
  EXPECT_EQ(platform::IsSoundPlaying(GetMusicTitle()), 0);
  // The labels after the chosen one are not looked at.
  EXPECT_EQ(test::Records(Call::TextWidth).size(), 3u);
}

TEST_F(SelectTest, EachLabelSelectsItsOwnDifficulty) {
  for (int i = 0; i < 5; ++i) {
    headless::Reset(kClockStart);
    StartAtSelect();
    EXPECT_EQ(GetDifficulty(), -1);
    PassOn(i);
    PassOn(i, test::kLeft);
    EXPECT_EQ(GetDifficulty(), i) << kLabels[i];
    EXPECT_EQ(GetScene(), SceneId::Mission);
  }
}

TEST_F(SelectTest, AClickOffTheLabelsDoesNothingAndLapses) {
  StartAtSelect();
  PassOff();
  const struct {
    int x, y;
  } misses[] = {{20, 470}, {320, LabelY(1) + 20}, {LabelX(0), LabelY(0) + 5}};
  for (const auto& m : misses) {
    Pass(test::kLeft, m.x, m.y);
    EXPECT_EQ(GetScene(), SceneId::Select);
    EXPECT_EQ(test::Records(Call::FontText).size(), 5u);
    EXPECT_TRUE(test::Records(Call::StopSound).empty());
    // Still held while moving onto a label: the click has lapsed, nothing is chosen.
    PassOn(0, test::kLeft);
    EXPECT_EQ(GetScene(), SceneId::Select);
    PassOff();
  }
  EXPECT_EQ(GetDifficulty(), -1);
  EXPECT_EQ(platform::IsSoundPlaying(GetMusicTitle()), 1);
}

TEST_F(SelectTest, ARingLivesEightyPassesThenStaysQuietUntilTheCursorLeaves) {
  StartAtSelect();
  PassOff();
  for (int pass = 0; pass < 80; ++pass) {
    PassOn(0);
    const auto rings = RingsOfPass();
    ASSERT_EQ(rings.size(), 1u) << pass;
    EXPECT_EQ(rings[0], std::make_pair(0, 5 * pass));
    EXPECT_EQ(LabelColours()[0], 0xAAAAAAu);
  }
  // Radius 400: reset and marked expired before it is drawn.
  PassOn(0);
  EXPECT_TRUE(RingsOfPass().empty());
  EXPECT_TRUE(IsSelectionRingExpired(0));
  EXPECT_EQ(GetSelectionRingRadius(0), 0);
  EXPECT_EQ(LabelColours()[0], 0xAAAAAAu);
  for (int pass = 0; pass < 20; ++pass) {
    PassOn(0);
    ASSERT_TRUE(RingsOfPass().empty()) << pass;
    ASSERT_TRUE(IsSelectionRingExpired(0));
  }
  PassOff();
  EXPECT_FALSE(IsSelectionRingExpired(0));
  EXPECT_TRUE(RingsOfPass().empty());
  PassOn(0);
  ASSERT_EQ(RingsOfPass().size(), 1u);
  EXPECT_EQ(RingsOfPass()[0], std::make_pair(0, 0));
}

TEST_F(SelectTest, AStartedRingRunsToItsEndWithoutTheCursorAndIsNotRestartedByIt) {
  StartAtSelect();
  PassOn(3);
  for (int pass = 1; pass < 80; ++pass) {
    // Off, then back on half-way: the same ring goes on growing.
    if (pass >= 40 && pass < 50) {
      PassOn(3);
    } else {
      PassOff();
    }
    const auto rings = RingsOfPass();
    ASSERT_EQ(rings.size(), 1u) << pass;
    EXPECT_EQ(rings[0], std::make_pair(3, 5 * pass));
  }
  PassOff();
  EXPECT_TRUE(RingsOfPass().empty());
  EXPECT_EQ(GetSelectionRingRadius(3), 0);
  // The end always sets the flag; the cursor being away clears it in the next pass.
  EXPECT_TRUE(IsSelectionRingExpired(3));
  PassOff();
  EXPECT_FALSE(IsSelectionRingExpired(3));
  PassOn(3);
  EXPECT_EQ(RingsOfPass(), (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST_F(SelectTest, SeveralRingsRunAtOnceAllDrawnAfterTheLabels) {
  StartAtSelect();
  PassOn(4);
  PassOn(1);
  PassOn(0);
  PassOff();
  const auto rings = RingsOfPass();
  const std::vector<std::pair<int, int>> expected = {{0, 5}, {1, 10}, {4, 15}};
  EXPECT_EQ(rings, expected);

  // Each ring: disc blended in green at 70, outline opaque in green, after the last label.
  const auto& records = headless::PassRecords();
  size_t lastText = 0, firstCircle = records.size();
  for (size_t k = 0; k < records.size(); ++k) {
    if (records[k].call == Call::FontText) lastText = k;
    if (records[k].call == Call::Circle && firstCircle == records.size()) firstCircle = k;
  }
  EXPECT_LT(lastText, firstCircle);
  for (const Record& r : test::Records(Call::Circle)) EXPECT_EQ(r.color, 0x00FF00u);
  EXPECT_EQ(test::Records(Call::Blend).size(), 6u);
}

TEST_F(SelectTest, ResetPutsEveryRingBackToIdle) {
  StartAtSelect();
  // Ring 2 runs its 80 passes with one pass away, in which ring 4 starts; it ends under the cursor.
  Passes(41, 0, 320, LabelY(2) + 5);
  PassOn(4);
  Passes(39, 0, 320, LabelY(2) + 5);
  ASSERT_TRUE(IsSelectionRingExpired(2));
  ASSERT_EQ(GetSelectionRingRadius(4), 200);
  ResetSelection();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GetSelectionRingRadius(i), 0);
    EXPECT_FALSE(IsSelectionRingExpired(i));
  }
  PassOn(2);
  EXPECT_EQ(RingsOfPass(), (std::vector<std::pair<int, int>>{{2, 0}}));
}

}  // namespace
