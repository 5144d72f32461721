// Whole games, logo to result and back to the title, twice in one run.
#include "assets/assets.h"
#include "mission/camera.h"
#include "mission/flow.h"
#include "mission/player.h"
#include "mission/pulses.h"
#include "results/score.h"
#include "results/screen.h"
#include "scenes/scene_controller.h"
#include "scenes/select.h"
#include "scenes/title.h"
#include "support/game_test.h"

namespace {

using headless::Call;

class GameCycleTest : public test::GameTest {
 protected:
  void PassUntil(SceneId scene, int limit) {
    for (int i = 0; i < limit && GetScene() != scene; ++i) Pass();
    ASSERT_EQ(GetScene(), scene);
  }

  // Clicks the label of a difficulty, in the upper part where it listens.
  void ChooseDifficulty(int difficulty) {
    const int y = 96 * difficulty + 15 + 7;
    Pass(0, 320, y);  // hover first: the label turns grey
    Pass(test::kLeft, 320, y);
    Pass(0, 320, y);
  }

  // Walks onto the first pulse that shows up and waits there until it is caught.
  void GetCaught() {
    for (int i = 0; i < 3000 && GetScene() == SceneId::Mission && !IsMissionOver(); ++i) {
      int tx = -1, ty = -1;
      for (int s = kPulseSlots - 1; s >= 0; --s) {
        PulseRecord p;
        GetPulses(p, s);
        if (p.active) {
          tx = p.x;
          ty = p.y;
          break;
        }
      }
      // Press on even passes, release on odd ones, so each press is a new click.
      if (tx >= 0 && i % 2 == 0) {
        Pass(test::kLeft, tx - GetCameraX(), ty);
      } else {
        Pass();
      }
    }
    ASSERT_TRUE(IsMissionOver());
  }

  void ExpectFreshGameState() {
    EXPECT_EQ(GetTitlePasses(), 0);
    EXPECT_EQ(GetTitleRingX(), 320);
    EXPECT_EQ(GetTitleRingY(), 240);
    EXPECT_EQ(GetTitleRingRadius(), 0);
    EXPECT_EQ(GetCreditIndex(), 0);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(GetSelectionRingRadius(i), 0) << i;
      EXPECT_FALSE(IsSelectionRingExpired(i)) << i;
    }
    for (int s = 0; s < kPulseSlots; ++s) {
      PulseRecord p;
      GetPulses(p, s);
      EXPECT_EQ(p.active, 0) << s;
    }
    EXPECT_EQ(GetDifficulty(), -1);
    EXPECT_EQ(GetCountdown(), 89);
    EXPECT_EQ(GetMoveCount(), 0);
    for (int music :
         {GetMusicEasy(), GetMusicNormal(), GetMusicHard(), GetMusicExtra(), GetMusicCantClear()}) {
      EXPECT_EQ(headless::SoundVolume(music), 150);
    }
    EXPECT_EQ(GetMissionOutcome().rankIndex, -1);
    EXPECT_EQ(GetRevealStep(), -1);
  }

  void PlayOneGame(int difficulty) {
    PassUntil(SceneId::Title, 200);
    Pass();
    ASSERT_EQ(test::Records(Call::StartSound).size(), 1u)
        << "the title music starts with the title";
    EXPECT_EQ(test::Records(Call::StartSound)[0].handle, GetMusicTitle());
    Click(300, 300);
    ASSERT_EQ(GetScene(), SceneId::Select);
    ChooseDifficulty(difficulty);
    ASSERT_EQ(GetScene(), SceneId::Mission);
    ASSERT_EQ(GetDifficulty(), difficulty);
    GetCaught();
    PassUntil(SceneId::Result, 40);
    Pass();
    Pass(test::kLeft);  // everything at once
    Pass(0);
    EXPECT_TRUE(test::Drew("Failed"));
    EXPECT_TRUE(test::Drew("F"));
    Pass(test::kLeft);  // back to the title
    ASSERT_EQ(GetScene(), SceneId::Title);
  }
};

TEST_F(GameCycleTest, TwoGamesInARunStartFromTheSameFreshState) {
  Start();
  ExpectFreshGameState();
  PlayOneGame(4);
  ExpectFreshGameState();
  const int frameCount = GetFrameCount();
  EXPECT_GT(frameCount, 200);
  PlayOneGame(1);
  ExpectFreshGameState();
  EXPECT_GT(GetFrameCount(), frameCount);
  // The logo is shown once per run: the second game went straight from the result to the title.
  Pass();
  EXPECT_EQ(GetScene(), SceneId::Title);
  EXPECT_EQ(GetTitlePasses(), 1);
}

}  // namespace
