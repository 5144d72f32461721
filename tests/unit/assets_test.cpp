// Loading the table: order, pictures and sounds that may fail, fonts that may not.
#include "assets/assets.h"

#include "support/game_test.h"

namespace {

using test::GameTest;

TEST_F(GameTest, EveryAssetLoadsAndTheFontsHaveTheirSizes) {
  Start();
  for (int handle :
       {GetImageLogo(), GetImageCharacter(), GetImageCrosshair(), GetImageGrid(), GetMusicTitle(),
        GetMusicEasy(), GetMusicNormal(), GetMusicHard(), GetMusicExtra(), GetMusicCantClear()}) {
    EXPECT_GE(handle, 0);
  }
  EXPECT_EQ(headless::FontSize(GetFontLarge()), 50);
  EXPECT_EQ(headless::FontSize(GetFontMedium()), 25);
  EXPECT_EQ(headless::FontSize(GetFontSmall()), 15);
  // Pictures first, grid before logo; then the tracks in difficulty order.
  EXPECT_LT(GetImageGrid(), GetImageLogo());
  EXPECT_LT(GetMusicTitle(), GetMusicEasy());
  EXPECT_LT(GetMusicHard(), GetMusicCantClear());
}

TEST_F(GameTest, AMissingPictureOrTrackLeavesMinusOneAndTheGameGoesOn) {
  headless::FailLoad("data/img/grid.png");
  headless::FailLoad("data/bgm/game_hard.mp3");
  Start();
  EXPECT_EQ(GetImageGrid(), -1);
  EXPECT_EQ(GetMusicHard(), -1);
  EXPECT_GE(GetMusicExtra(), 0);
  EXPECT_TRUE(Pass());
}

TEST_F(GameTest, AnUnusableFontFileEndsTheProgramAfterTheOtherLoads) {
  headless::FailLoad("data/smart_font.otf");
  EXPECT_EQ(test::AbortMessage([&] { Start(); }), "フォントの読込に失敗しました。");
  EXPECT_GE(headless::SoundHandle("data/bgm/game_cantclear.mp3"), 0);
  EXPECT_EQ(headless::PresentCount(), 1);  // only the wait text was shown
}

TEST_F(GameTest, AFontThatCannotBeCreatedEndsTheProgram) {
  headless::FailFontCreation();
  EXPECT_EQ(test::AbortMessage([&] { Start(); }), "フォントの作成に失敗しました。");
}

TEST_F(GameTest, AFontPathStartingWithASlashIsNeverRegistered) {
  // Nothing registered yet: "/" and "/data/smart_font.otf" both rely on an earlier registration.
  EXPECT_EQ(test::AbortMessage([] { LoadFont("/data/smart_font.otf", 25); }),
            "フォントの作成に失敗しました。");
}

}  // namespace
