// The mission scene: countdown, the order of a frame, the music, the closing fade and the handover.
#include "mission/flow.h"

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "app/geometry.h"
#include "assets/assets.h"
#include "mission/player.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "share/record.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using headless::Record;

class FlowTest : public test::GameTest {
 protected:
  void Enter(int difficulty = 0) {
    Start();
    SetDifficulty(difficulty);
    SetScene(SceneId::Mission);
  }
  // Through the countdown and the bare frame after it: the next pass is the first play frame.
  void EnterPlay(int difficulty = 0) {
    Enter(difficulty);
    Passes(89);
  }
  int Music() { return GetMusicEasy(); }
};

TEST_F(FlowTest, TheCountdownShowsThreeTwoOneOverAShrinkingCircleThenOneBareFrame) {
  Enter();
  for (int frame = 1; frame <= 88; ++frame) {
    Pass();
    const int radius = 89 - frame;
    ASSERT_EQ(GetCountdown(), radius) << frame;
    const auto circles = test::Records(Call::Circle);
    ASSERT_EQ(circles.size(), 2u) << frame;
    for (const Record& c : circles) {
      EXPECT_EQ(c.x, 320);
      EXPECT_EQ(c.y, 240);
      EXPECT_EQ(c.radius, radius) << frame;
      EXPECT_EQ(c.color, 0x00FF00u);
    }
    EXPECT_TRUE(circles[0].flag);  // the translucent disc first, then its outline
    EXPECT_FALSE(circles[1].flag);

    const char* digit = frame <= 29 ? "3" : frame <= 59 ? "2" : "1";
    const auto texts = test::Records(Call::FontText);
    ASSERT_FALSE(texts.empty());
    const Record& shown = texts.back();  // drawn on top of the HUD
    EXPECT_EQ(shown.text, digit) << frame;
    EXPECT_EQ(shown.x, (640 - 12) / 2);  // one glyph of a 25-px font is 12 px wide here
    EXPECT_EQ(shown.y, 228);
    EXPECT_EQ(shown.color, 0xFFFFFFu);
    EXPECT_EQ(shown.handle, GetFontMedium());
    EXPECT_EQ(GetElapsedFrames(), 0);
  }

  Pass();  // frame 89: the field alone
  EXPECT_EQ(GetCountdown(), 0);
  EXPECT_TRUE(test::Records(Call::Circle).empty());
  EXPECT_FALSE(test::Drew("1"));
  EXPECT_EQ(GetElapsedFrames(), 1);

  Pass();  // frame 90: the first play frame is handed elapsedFrames 1
  EXPECT_TRUE(test::Drew(" 0.03"));
  EXPECT_EQ(GetElapsedFrames(), 2);
}

TEST_F(FlowTest, ACountdownFrameDrawsFieldPlayerAndHudWithTheCountdownOnTopAtOpacity100) {
  Enter();
  Pass();
  const auto drawings = test::Drawings();
  ASSERT_GE(drawings.size(), 4u);
  EXPECT_EQ(drawings[0].call, Call::Picture);
  EXPECT_EQ(drawings[0].handle, GetImageGrid());
  EXPECT_EQ(drawings[3].call, Call::Picture);  // the grid, two zones, then the character
  EXPECT_EQ(drawings[3].handle, GetImageCharacter());
  // The HUD before the countdown: its distance line comes before the disc.
  size_t hudEnd = 0, disc = 0;
  for (size_t i = 0; i < drawings.size(); ++i) {
    if (drawings[i].call == Call::FontText && drawings[i].text == "After 0m") hudEnd = i;
    if (drawings[i].call == Call::Circle && disc == 0) disc = i;
  }
  ASSERT_GT(hudEnd, 0u);
  EXPECT_GT(disc, hudEnd);

  const auto blends = test::Records(Call::Blend);
  ASSERT_GE(blends.size(), 2u);
  EXPECT_TRUE(blends[blends.size() - 2].flag);
  EXPECT_EQ(blends[blends.size() - 2].value, 100);
  EXPECT_FALSE(blends.back().flag);  // opaque again for the outline and digit
}

TEST_F(FlowTest, ClicksDuringTheCountdownAndTheFadeAreNeitherCountedNorWalked) {
  Enter();
  for (int i = 0; i < 40; ++i) Click(300, 100);  // 80 frames of the countdown
  EXPECT_EQ(GetMoveCount(), 0);
  EXPECT_EQ(GetPlayerPosX(), 40.0);
  EXPECT_EQ(GetPlayerPosY(), 240.0);

  Passes(9);
  Click(300, 100);  // play: counted
  EXPECT_EQ(GetMoveCount(), 1);
  Click(INT_MAX, -5);  // recorded as the rules took it, at the reach
  EXPECT_EQ(GetMoveCount(), 2);
  EndMission();
  const double x = GetPlayerPosX();
  for (int i = 0; i < 10; ++i) Click(500, 400);
  EXPECT_EQ(GetMoveCount(), 2);
  EXPECT_EQ(GetPlayerPosX(), x);
  const std::vector<MissionClick> want = {{1, 300, 100}, {3, kCursorReach, -5}};
  EXPECT_EQ(GetMissionRecord().clicks, want);
}

TEST_F(FlowTest, TheFadeLowersTheMusicAndDarkensForThirtyFramesThenHandsOverToTheResult) {
  EnterPlay();
  Passes(5);
  const int elapsed = GetElapsedFrames();
  EndMission();  // as the judge does at the end of a play frame

  std::vector<int> volumes, factors;
  for (int k = 1; k <= 31; ++k) {
    Pass();
    ASSERT_EQ(GetScene(), k <= 30 ? SceneId::Mission : SceneId::Result) << k;
    ASSERT_EQ(GetFadeFrames(), 30 - k);
    const auto v = test::Records(Call::SoundVolume);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].handle, Music());
    volumes.push_back(v[0].value);
    const auto boxes = test::Records(Call::Box);
    const Record& cover = boxes.back();
    EXPECT_EQ(cover.color, 0x000000u);
    EXPECT_EQ(std::make_tuple(cover.x, cover.y, cover.x2, cover.y2),
              std::make_tuple(0, 0, 640, 480));
    const auto blends = test::Records(Call::Blend);
    factors.push_back(blends[blends.size() - 2].value);
    EXPECT_FALSE(blends.back().flag);
    EXPECT_EQ(test::Records(Call::StopSound).size(), k == 31 ? 1u : 0u) << k;
    EXPECT_EQ(GetElapsedFrames(), elapsed);
  }
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(volumes[k - 1], 150 - 5 * k) << k;
  EXPECT_EQ(volumes[29], 0);
  EXPECT_LT(volumes[30], 0);  // below 0 is silence
  EXPECT_EQ(headless::SoundVolume(Music()), 0);
  EXPECT_EQ(platform::IsSoundPlaying(Music()), 0);

  const std::pair<int, int> samples[] = {{1, 9}, {2, 17}, {15, 128}, {29, 247}, {30, 255}};
  for (auto [k, factor] : samples) EXPECT_EQ(factors[k - 1], factor) << k;
  // The handover frame stays fully black rather than flashing the field once more.
  EXPECT_EQ(factors[30], 255);
  for (int k = 2; k <= 30; ++k) EXPECT_GE(factors[k - 1], factors[k - 2]);
}

TEST_F(FlowTest, TheMusicOfTheChosenDifficultyStartsLoopedAndRestartsOnlyWhenReportedStopped) {
  const char* paths[] = {"data/bgm/game_easy.mp3", "data/bgm/game_normal.mp3",
                         "data/bgm/game_hard.mp3", "data/bgm/game_extra.mp3",
                         "data/bgm/game_cantclear.mp3"};
  for (int d = 0; d < 5; ++d) {
    headless::Reset(kClockStart);
    Enter(d);
    Pass();
    const int music = headless::SoundHandle(paths[d]);
    auto starts = test::Records(Call::StartSound);
    ASSERT_EQ(starts.size(), 1u) << d;
    EXPECT_EQ(starts[0].handle, music);
    EXPECT_EQ(starts[0].value, 1);  // looped
    EXPECT_EQ(headless::SoundVolume(music), 150);

    Passes(3);
    EXPECT_TRUE(test::Records(Call::StartSound).empty());
    headless::EndSound(music);
    Pass();
    EXPECT_EQ(test::Records(Call::StartSound).size(), 1u) << d;
    Pass();
    EXPECT_TRUE(test::Records(Call::StartSound).empty());
  }
}

TEST_F(FlowTest, AMusicThatFailedToLoadIsNeverStartedAndTheMissionRunsSilent) {
  headless::FailLoad("data/bgm/game_easy.mp3");
  EnterPlay();
  Passes(10);
  EXPECT_TRUE(test::Records(Call::StartSound).empty());
  EXPECT_EQ(GetElapsedFrames(), 11);
}

TEST_F(FlowTest, AMissionWithoutAValidDifficultyEndsTheProgram) {
  for (int d : {-1, 5, 100}) {
    headless::Reset(kClockStart);
    Start();
    if (d != -1) SetDifficulty(d);  // -1 is what the reset leaves
    SetScene(SceneId::Mission);
    EXPECT_EQ(test::AbortMessage([&] { Pass(); }), "難易度が不正です。") << d;
  }
}

TEST_F(FlowTest, ANewGameSetsEveryMissionMusicBackTo150AndTheMissionToItsStart) {
  EnterPlay(2);
  Passes(5);
  EndMission();
  Passes(31);
  ASSERT_EQ(GetScene(), SceneId::Result);
  ResetAllScenes();
  for (int music :
       {GetMusicEasy(), GetMusicNormal(), GetMusicHard(), GetMusicExtra(), GetMusicCantClear()}) {
    EXPECT_EQ(headless::SoundVolume(music), 150);
  }
  EXPECT_EQ(GetDifficulty(), -1);
  EXPECT_EQ(GetCountdown(), 89);
  EXPECT_EQ(GetElapsedFrames(), 0);
  EXPECT_FALSE(IsMissionOver());
  EXPECT_EQ(GetFadeFrames(), 30);
}

}  // namespace
