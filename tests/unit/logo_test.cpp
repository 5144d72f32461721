// The logo: four seconds of fade, skipped by a held left button.
#include "scenes/logo.h"

#include "assets/assets.h"
#include "scenes/scene_controller.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using test::GameTest;

// Collects the blend factor of frames 0 to 119 while checking that the picture stays put, then
// compares samples of the curve once the loop is done.
TEST_F(GameTest, TheLogoFadesInToItsPeakAndOutAgain) {
  Start();
  std::vector<int> factors;
  for (int pass = 0; pass < 120; ++pass) {
    // Read before the pass runs, so the index into factors is also the frame number drawn.
    ASSERT_EQ(GetFrameCount(), pass);
    Pass();
    const auto pictures = test::Records(Call::Picture);
    ASSERT_EQ(pictures.size(), 1u) << pass;
    EXPECT_EQ(pictures[0].x, 270);
    EXPECT_EQ(pictures[0].y, 190);
    EXPECT_EQ(pictures[0].handle, GetImageLogo());
    const auto blends = test::Records(Call::Blend);
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_TRUE(blends[0].flag);
    EXPECT_FALSE(blends[1].flag);  // drawing is opaque again afterwards
    factors.push_back(blends[0].value);
  }
  // The factor climbs 4 a frame to 240 at frame 60, then drops 4 a frame: frame 90 gives 240 - 30
  // * 4 = 120.
  const std::pair<int, int> table[] = {{0, 0},    {1, 4},    {30, 120}, {60, 240},
                                       {61, 236}, {90, 120}, {119, 4}};
  for (auto [pass, factor] : table) EXPECT_EQ(factors[pass], factor) << pass;
  EXPECT_EQ(GetScene(), SceneId::Logo);

  Pass();  // frame 120: switches, draws nothing
  EXPECT_TRUE(test::Drawings().empty());
  EXPECT_EQ(GetScene(), SceneId::Title);
}

TEST_F(GameTest, AHeldLeftButtonSkipsTheLogoInTheVeryFirstPass) {
  Start();
  Pass(test::kLeft);
  // The skip takes effect before anything is drawn, so no logo frame flashes up.
  EXPECT_TRUE(test::Drawings().empty());
  EXPECT_EQ(GetScene(), SceneId::Title);
}

TEST_F(GameTest, RightAndMiddleButtonsDoNotSkipTheLogo) {
  Start();
  Pass(test::kRight);
  Pass(test::kMiddle);
  EXPECT_EQ(GetScene(), SceneId::Logo);
  // Records cover the latest pass alone, so this one picture belongs to the middle-button pass.
  EXPECT_EQ(test::Records(Call::Picture).size(), 1u);
}

}  // namespace
