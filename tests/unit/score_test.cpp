// The outcome of a mission: clear time in whole seconds, the score and the letter rank.
#include "results/score.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/headless/headless.h"

namespace {

// The outcome lives behind free functions, not in the fixture, so SetUp resets it before each test
// and nothing computed by one test reaches the next.
class Score : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ResetResults();
  }
  // The setters only supply inputs; the score and rank are read after ComputeScore, so it has to
  // come last.
  static void Clear(int frames, int moves) {
    SetCleared(1);
    SetClearTime(frames);
    SetMoveCount(moves);
    ComputeScore();
  }
};

// The rows sit on both sides of each rank boundary, such as 920 for SS and 919 for S. Thirty
// frames make a second, rounded down: 29 frames cost nothing, 30 cost one point. For 3030 frames
// and 700 moves, 1000 - 700 - 101 leaves 199, an F. Totals below zero become 0, and the INT_MAX
// rows expect that even where adding moves and seconds would overflow an int.
TEST_F(Score, AClearScoresAThousandLessMovesAndSeconds) {
  struct Case {
    int frames, moves;
    int seconds, score;
    const char* rank;
  };
  const Case cases[] = {
      {0, 0, 0, 1000, "SS"},
      {29, 0, 0, 1000, "SS"},
      {30, 0, 1, 999, "SS"},
      {1799, 0, 59, 941, "SS"},
      {1800, 0, 60, 940, "SS"},
      {0, 80, 0, 920, "SS"},
      {30, 80, 1, 919, "S"},
      {0, 100, 0, 900, "S"},
      {0, 101, 0, 899, "A"},
      {0, 200, 0, 800, "A"},
      {30, 200, 1, 799, "B"},
      {0, 300, 0, 700, "B"},
      {0, 301, 0, 699, "C"},
      {6000, 200, 200, 600, "C"},
      {6030, 200, 201, 599, "D"},
      {0, 600, 0, 400, "D"},
      {0, 601, 0, 399, "E"},
      {3000, 700, 100, 200, "E"},
      {3030, 700, 101, 199, "F"},
      {0, 999, 0, 1, "F"},
      {0, 1000, 0, 0, "F"},
      {30, 999, 1, 0, "F"},
      {30000, 500, 1000, 0, "F"},
      {0, INT_MAX, 0, 0, "F"},
      {INT_MAX, INT_MAX, INT_MAX / 30, 0, "F"},
  };
  // No reset happens between rows, so each Clear must fully replace the outcome of the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.moves << " moves");
    Clear(c.frames, c.moves);
    const MissionOutcome& o = GetMissionOutcome();
    EXPECT_EQ(o.cleared, 1);
    EXPECT_EQ(o.clearSeconds, c.seconds);
    EXPECT_EQ(o.moves, c.moves);
    EXPECT_EQ(o.score, c.score);
    EXPECT_STREQ(GetRankLabel(o.rankIndex), c.rank);
  }
}

TEST_F(Score, AFailedMissionScoresNothing) {
  // As a clear, these inputs would score 1000 - 12 - 60 = 928, so the zero below can only come
  // from the failure.
  SetClearTime(1800);
  SetMoveCount(12);
  SetCleared(0);
  ComputeScore();
  const MissionOutcome& o = GetMissionOutcome();
  EXPECT_EQ(o.score, 0);
  EXPECT_EQ(o.rankIndex, 0);
  EXPECT_STREQ(GetRankLabel(o.rankIndex), "F");
  EXPECT_EQ(o.clearSeconds, 60);  // kept, though the result screen does not show them
  EXPECT_EQ(o.moves, 12);

  // A clear computed earlier is overturned by a later failure.
  Clear(300, 5);
  ASSERT_EQ(GetMissionOutcome().score, 985);
  SetCleared(0);
  ComputeScore();
  EXPECT_EQ(GetMissionOutcome().score, 0);
  EXPECT_EQ(GetMissionOutcome().rankIndex, 0);
}

TEST_F(Score, ResetForgetsTheLastMission) {
  Clear(900, 20);
  ResetResults();
  const MissionOutcome& o = GetMissionOutcome();
  EXPECT_EQ(o.cleared, 0);
  EXPECT_EQ(o.clearSeconds, 0);
  EXPECT_EQ(o.moves, 0);
  EXPECT_EQ(o.score, 0);
  // -1 means no rank yet and is distinct from 0, which is a real F.
  EXPECT_EQ(o.rankIndex, -1);
}

TEST_F(Score, RankLabelsRunFromFToSS) {
  const std::string labels[] = {"F", "E", "D", "C", "B", "A", "S", "SS"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GetRankLabel(i), labels[i]);
  EXPECT_STREQ(GetRankLabel(-1), "");  // no score computed yet
  EXPECT_STREQ(GetRankLabel(8), "");
}

}  // namespace
