// Start-up and the order of a pass (the command line: command_line_test.cpp).
#include "app/fatal.h"
#include "app/pacing.h"
#include "mission/flow.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "scenes/scene_controller_testing.h"
#include "share/watch.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using test::GameTest;

TEST_F(GameTest, StartShowsTheWaitTextBeforeLoadingAndOpensTheTitledWindow) {
  Start();
  const auto& records = headless::PassRecords();
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[0].call, Call::StartWindow);
  EXPECT_EQ(records[0].text, "Pulsewake");
  EXPECT_FALSE(records[0].flag);
  EXPECT_EQ(records[1].call, Call::PlainText);
  EXPECT_EQ(records[1].text, "Please wait...");
  EXPECT_EQ(records[1].x, 0);
  EXPECT_EQ(records[1].y, 0);
  EXPECT_EQ(records[1].color, 0xFFFFFFu);
  EXPECT_EQ(records[2].call, Call::Present);
  EXPECT_EQ(GetScene(), SceneId::Logo);
  EXPECT_EQ(GetFrameCount(), 0);
}

TEST_F(GameTest, AFreshStartWatchesNothingEvenIfTheLastRunEndedWatching) {
  Start();
  StartWatching(MissionRecord{0, 1234u, 50, {}});
  ASSERT_TRUE(IsWatching());
  Start();  // the next run in this process: its mouse is the player's own
  EXPECT_FALSE(IsWatching());
}

TEST_F(GameTest, AWindowThatCannotStartEndsTheProgramBeforeAnyAssetLoads) {
  headless::FailWindowStart("no display");
  EXPECT_EQ(test::AbortMessage([&] { Start(); }), "DxLibの初期化に失敗しました。");
  EXPECT_EQ(headless::SoundHandle("data/bgm/title.mp3"), -1);
  EXPECT_EQ(headless::PresentCount(), 0);
}

TEST_F(GameTest, APassRunsItsStepsInOrderAndCountsAfterPresenting) {
  Start();
  ASSERT_TRUE(Pass());
  const auto& records = headless::PassRecords();
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(records[0].call, Call::DrawTarget);
  EXPECT_EQ(records[1].call, Call::Clear);
  // The logo's first pass draws it at opacity 0, then the pass is presented and paced.
  size_t present = 0;
  while (records[present].call != Call::Present) ++present;
  EXPECT_EQ(records[present - 1].call, Call::Blend);
  EXPECT_EQ(records.back().call, Call::Sleep);
  EXPECT_EQ(GetFrameCount(), 1);
}

TEST_F(GameTest, ClosingTheWindowEndsTheLoopAfterThePassUnderWay) {
  Start();
  Passes(3);
  headless::RequestClose();
  EXPECT_FALSE(Pass());
  EXPECT_EQ(GetFrameCount(), 3);
  EXPECT_EQ(headless::PresentCount(), 4);  // the wait text and three passes
}

TEST_F(GameTest, TheLoopCallsThePassUntilItAnswersFalse) {
  static int calls;
  for (int last : {1, 5}) {
    calls = 0;
    static int stopAt;
    stopAt = last;
    platform::RunLoop([] { return ++calls < stopAt; });
    EXPECT_EQ(calls, last);
  }
}

TEST_F(GameTest, TheLoopsLastPassShutsThePlatformDown) {
  // On a page nothing after the loop runs, so the last pass itself must end the game.
  Start();
  ASSERT_TRUE(StepOrShutDown());
  EXPECT_TRUE(headless::WindowOpen());
  headless::RequestClose();
  EXPECT_FALSE(StepOrShutDown());
  EXPECT_FALSE(headless::WindowOpen());
  EXPECT_EQ(GetFrameCount(), 1);
}

TEST_F(GameTest, TheWholeProgramEndsWithStatusZeroOnceTheWindowIsClosed) {
  headless::RequestClose();
  const char* argv[] = {"pulsewake"};
  EXPECT_EQ(RunGame(1, argv), 0);
  EXPECT_FALSE(headless::WindowOpen());
  EXPECT_EQ(headless::PresentCount(), 1);  // the wait text only: no pass ran
  EXPECT_EQ(GetFrameCount(), 0);
}

// The page is told each pass's scene by name: the scene the pass ran, not the one it leads to.
TEST_F(GameTest, EachPassNotesTheNameOfTheSceneItRan) {
  const struct {
    SceneId scene;
    const char* name;
  } scenes[] = {{SceneId::Logo, "logo"},
                {SceneId::Title, "title"},
                {SceneId::Select, "select"},
                {SceneId::Mission, "mission"},
                {SceneId::Result, "result"}};
  Start();
  // The logo's last pass hands over to the title, and is still the logo's.
  for (int pass = 0; GetScene() == SceneId::Logo; ++pass) {
    ASSERT_LT(pass, 1000) << "the logo never ends";
    ASSERT_TRUE(StepOrShutDown());
    EXPECT_EQ(headless::NotedScene(), "logo");
  }
  ASSERT_TRUE(StepOrShutDown());
  EXPECT_EQ(headless::NotedScene(), "title");
  SetDifficulty(0);  // as the selection would, for the mission
  for (const auto& s : scenes) {
    EXPECT_STREQ(GetSceneName(s.scene), s.name);
    SetScene(s.scene);
    ASSERT_TRUE(StepOrShutDown());
    EXPECT_EQ(headless::NotedScene(), s.name);
  }
  EXPECT_STREQ(GetSceneName(static_cast<SceneId>(5)), "");
  EXPECT_STREQ(GetSceneName(static_cast<SceneId>(-1)), "");
}

TEST_F(GameTest, AnInvalidSceneEndsTheProgramWithoutPresentingThePass) {
  for (int bad : {5, -1}) {
    headless::Reset(kClockStart);
    Start();
    SetSceneId(bad);
    const int presents = headless::PresentCount();
    EXPECT_EQ(test::AbortMessage([&] { Pass(); }),
              "バッファオーバーランの疑いがあるため、プロセスを終了します。(from main)")
        << bad;
    EXPECT_EQ(headless::PresentCount(), presents);
  }
}

}  // namespace
