// The title: name, hint, the credit sequence paced by a jumping ring, and the title music.
#include "scenes/title.h"

#include <string>

#include "app/random.h"
#include "assets/assets.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"
#include "support/game_test.h"

namespace {

using headless::Call;
using headless::Record;

const char* const kMusicPath = "data/bgm/title.mp3";
const std::string kCredits[] = {
    "Game by the Pulsewake team",
    "Music: our pulsewake-synth",
    "Pictures: our pulsewake-draw",
    "Made with SDL2",
    "Compiled with GCC",
    "Developed on Debian GNU/Linux",
};

int CreditWidth(int index) { return headless::TextWidthFor(kCredits[index], 15); }

// The ring as the latest pass drew it, if it did.
struct DrawnRing {
  bool drawn = false;
  int x = 0, y = 0, radius = 0;
};

DrawnRing RingOfPass() {
  DrawnRing ring;
  const auto circles = test::Records(Call::Circle);
  if (circles.empty()) return ring;
  EXPECT_EQ(circles.size(), 2u);
  ring.drawn = true;
  ring.x = circles[0].x;
  ring.y = circles[0].y;
  ring.radius = circles[0].radius;
  return ring;
}

// The white credit line of the latest pass, or null.
const Record* CreditOfPass(std::vector<Record>& texts) {
  texts = test::Records(Call::FontText);
  const Record* found = nullptr;
  for (const Record& r : texts) {
    if (r.color == 0xFFFFFFu) {
      EXPECT_EQ(found, nullptr) << "two credit lines in one pass";
      found = &r;
    }
  }
  return found;
}

class TitleTest : public test::GameTest {
 protected:
  // Straight to the title: its first pass is the next one.
  void StartAtTitle() {
    Start();
    SetScene(SceneId::Title);
  }
  int Music() const { return GetMusicTitle(); }
  int StartsOfMusic() const {
    int count = 0;
    for (const Record& r : test::Records(Call::StartSound)) count += r.handle == GetMusicTitle();
    return count;
  }
};

TEST_F(TitleTest, CreditLinesAreTheSixOfTheTable) {
  ASSERT_EQ(GetCreditLineCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetCreditLine(i), kCredits[i]) << i;
}

TEST_F(TitleTest, TheFirstPassStartsTheMusicOnceAndDrawsTheWholeTitle) {
  StartAtTitle();
  // Reset already centred credit line 0 on the screen, before any pass.
  EXPECT_EQ(GetCaptionX(), 320 - CreditWidth(0) / 2);
  EXPECT_EQ(GetCaptionY(), 232);

  Pass();
  const auto starts = test::Records(Call::StartSound);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].handle, Music());
  EXPECT_EQ(starts[0].value, 0);  // once, not looped
  EXPECT_EQ(platform::IsSoundPlaying(Music()), 1);

  // Grid, name, hint, then the ring (disc blended, outline opaque), then the credit on top.
  std::vector<Record> drawn;
  for (const Record& r : headless::PassRecords()) {
    if (r.call == Call::Picture || r.call == Call::FontText || r.call == Call::Circle ||
        r.call == Call::Blend)
      drawn.push_back(r);
  }
  ASSERT_EQ(drawn.size(), 8u);
  EXPECT_EQ(drawn[0].call, Call::Picture);
  EXPECT_EQ(drawn[0].handle, GetImageGrid());
  EXPECT_EQ(drawn[0].x, 0);
  EXPECT_EQ(drawn[0].y, 0);
  EXPECT_TRUE(drawn[0].flag);

  EXPECT_EQ(drawn[1].call, Call::FontText);
  EXPECT_EQ(drawn[1].text, "Pulsewake");
  EXPECT_EQ(drawn[1].x, 0);
  EXPECT_EQ(drawn[1].y, 0);
  EXPECT_EQ(drawn[1].color, 0x00FF00u);
  EXPECT_EQ(drawn[1].handle, GetFontMedium());

  EXPECT_EQ(drawn[2].call, Call::FontText);
  EXPECT_EQ(drawn[2].text, "Left Click To Start!!");
  EXPECT_EQ(drawn[2].x, 475);
  EXPECT_EQ(drawn[2].y, 465);
  EXPECT_EQ(drawn[2].color, 0x00FF00u);
  EXPECT_EQ(drawn[2].handle, GetFontSmall());

  EXPECT_EQ(drawn[3].call, Call::Blend);
  EXPECT_TRUE(drawn[3].flag);
  EXPECT_EQ(drawn[3].value, 70);
  EXPECT_EQ(drawn[4].call, Call::Circle);
  EXPECT_TRUE(drawn[4].flag);
  EXPECT_EQ(drawn[4].color, 0x00AA00u);
  EXPECT_EQ(drawn[5].call, Call::Blend);
  EXPECT_FALSE(drawn[5].flag);
  EXPECT_EQ(drawn[6].call, Call::Circle);
  EXPECT_FALSE(drawn[6].flag);
  EXPECT_EQ(drawn[6].color, 0x00FF00u);
  for (int i : {4, 6}) {
    EXPECT_EQ(drawn[i].x, 320);
    EXPECT_EQ(drawn[i].y, 240);
    EXPECT_EQ(drawn[i].radius, 0);
  }

  EXPECT_EQ(drawn[7].call, Call::FontText);
  EXPECT_EQ(drawn[7].text, kCredits[0]);
  EXPECT_EQ(drawn[7].x, 320 - CreditWidth(0) / 2);
  EXPECT_EQ(drawn[7].y, 232);
  EXPECT_EQ(drawn[7].color, 0xFFFFFFu);
  EXPECT_EQ(drawn[7].handle, GetFontSmall());

  // Later passes leave the music alone.
  for (int i = 0; i < 30; ++i) {
    Pass();
    ASSERT_EQ(StartsOfMusic(), 0) << i;
  }
  EXPECT_EQ(GetTitlePasses(), 31);
}

TEST_F(TitleTest, TheTitleFollowsTheLogoAndStartsItsMusicThere) {
  Start();
  Passes(121);  // 120 logo passes and the one that switches
  EXPECT_EQ(GetScene(), SceneId::Title);
  EXPECT_EQ(GetTitlePasses(), 0);
  Pass();
  EXPECT_EQ(StartsOfMusic(), 1);
  EXPECT_TRUE(test::Drew("Pulsewake"));
  EXPECT_TRUE(test::Drew(kCredits[0]));
}

TEST_F(TitleTest, AClickInTheVeryFirstPassSelectsAndTheMusicPlaysOn) {
  StartAtTitle();
  Pass(test::kLeft, 500, 300);
  EXPECT_EQ(GetScene(), SceneId::Select);
  EXPECT_EQ(StartsOfMusic(), 1);
  EXPECT_TRUE(test::Drew("Pulsewake"));
  EXPECT_TRUE(test::Drew(kCredits[0]));
  EXPECT_EQ(test::Records(Call::Circle).size(), 2u);

  // The selection runs with the title music still on, and never restarts it.
  Passes(5, 0, 500, 300);
  EXPECT_TRUE(test::Drew("Easy"));
  EXPECT_EQ(platform::IsSoundPlaying(Music()), 1);
  headless::EndSound(Music());
  for (int i = 0; i < 5; ++i) {
    Pass(0, 500, 300);
    ASSERT_EQ(StartsOfMusic(), 0);
  }
  EXPECT_EQ(GetScene(), SceneId::Select);
}

TEST_F(TitleTest, TheCentreRingGrowsToFiveHundredAndJumpsAtFiveHundredAndOne) {
  StartAtTitle();
  for (int radius = 0; radius <= 500; ++radius) {
    Pass();
    const DrawnRing ring = RingOfPass();
    ASSERT_TRUE(ring.drawn) << radius;
    ASSERT_EQ(ring.radius, radius);
    ASSERT_EQ(ring.x, 320);
    ASSERT_EQ(ring.y, 240);
    ASSERT_TRUE(test::Drew(kCredits[0]));
  }
  EXPECT_EQ(GetTitleRingRadius(), 501);
  EXPECT_EQ(GetCreditIndex(), 0);

  Pass();  // 501 > 500: the jump, and the ring goes dark
  EXPECT_FALSE(RingOfPass().drawn);
  EXPECT_EQ(GetCreditIndex(), 1);
  EXPECT_EQ(GetTitleRingRadius(), 0);
  EXPECT_EQ(GetRelocateThreshold(), 120);
  EXPECT_EQ(GetRingDelay(), 40);
}

TEST_F(TitleTest, JumpsLandOnTheGridFromTwoRandomValuesXFirst) {
  StartAtTitle();
  Passes(501);

  // Several seeds, each giving a different cell; the x value is the first one drawn.
  for (uint32_t seed : {1u, 7u, 12345u, 99999u, 2024u}) {
    SeedRandom(seed);
    const int a = NextRandom();
    const int b = NextRandom();
    SeedRandom(seed);
    const int x = (a % 7) * 80 + 80;
    const int y = (b % 5) * 80 + 80;

    Pass();  // the jump
    ASSERT_EQ(GetRingDelay(), 40);
    EXPECT_EQ(GetTitleRingX(), x) << seed;
    EXPECT_EQ(GetTitleRingY(), y) << seed;
    const int index = GetCreditIndex();
    if (index < 6) {
      EXPECT_EQ(GetCaptionX(), x - CreditWidth(index) / 2) << seed;
      EXPECT_EQ(GetCaptionY(), y - 8) << seed;
    }
    Passes(40);  // the dark passes and the first lit one
    const DrawnRing ring = RingOfPass();
    ASSERT_TRUE(ring.drawn);
    EXPECT_EQ(ring.x, x);
    EXPECT_EQ(ring.y, y);
    Passes(24);
    ASSERT_EQ(GetTitleRingRadius(), 125);
  }
}

TEST_F(TitleTest, JumpValuesAreTakenAFirstThenB) {
  // A seed whose two values would give another cell if read the other way round.
  uint32_t seed = 1;
  int a = 0, b = 0;
  for (;; ++seed) {
    SeedRandom(seed);
    a = NextRandom();
    b = NextRandom();
    if (a % 7 != b % 7 && a % 5 != b % 5) break;
  }
  StartAtTitle();
  Passes(501);
  SeedRandom(seed);
  Pass();
  EXPECT_EQ(GetTitleRingX(), (a % 7) * 80 + 80);
  EXPECT_EQ(GetTitleRingY(), (b % 5) * 80 + 80);
}

TEST_F(TitleTest, AJumpCycleIsFortyDarkPassesThenTwentyFiveLitOnes) {
  StartAtTitle();
  Passes(501);
  Pass();  // the first jump: this pass is already dark
  const int x = GetTitleRingX();
  const int y = GetTitleRingY();
  const int captionX = x - CreditWidth(1) / 2;

  int dark = 1;
  for (;;) {
    Pass();
    if (RingOfPass().drawn) break;
    ++dark;
    ASSERT_LE(dark, 41);
    // The name and hint stay while the ring is away.
    ASSERT_TRUE(test::Drew("Pulsewake"));
    ASSERT_TRUE(test::Drew("Left Click To Start!!"));
    std::vector<Record> texts;
    ASSERT_EQ(CreditOfPass(texts), nullptr);
  }
  EXPECT_EQ(dark, 40);
  EXPECT_EQ(GetRingDelay(), 0);  // the pass where it fell to 0 is the one that drew

  for (int step = 0; step < 25; ++step) {
    if (step > 0) Pass();
    const DrawnRing ring = RingOfPass();
    ASSERT_TRUE(ring.drawn) << step;
    EXPECT_EQ(ring.radius, 5 * step);
    EXPECT_EQ(ring.x, x);
    EXPECT_EQ(ring.y, y);
    std::vector<Record> texts;
    const Record* credit = CreditOfPass(texts);
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->text, kCredits[1]);
    EXPECT_EQ(credit->x, captionX);
    EXPECT_EQ(credit->y, y - 8);
    EXPECT_EQ(credit->handle, GetFontSmall());
  }
  Pass();  // radius 125 > 120
  EXPECT_FALSE(RingOfPass().drawn);
  EXPECT_EQ(GetCreditIndex(), 2);
  EXPECT_EQ(GetRingDelay(), 40);
}

TEST_F(TitleTest, EachJumpBringsTheNextLineAndFromTheSixthOnNoTextIsMeasuredOrDrawn) {
  StartAtTitle();
  Passes(501);
  for (int jump = 1; jump <= 10; ++jump) {
    std::vector<std::string> measured;
    std::vector<std::string> credits;
    for (int pass = 0; pass < 65; ++pass) {
      Pass();
      for (const Record& r : test::Records(Call::TextWidth)) measured.push_back(r.text);
      std::vector<Record> texts;
      if (const Record* credit = CreditOfPass(texts)) credits.push_back(credit->text);
      if (pass == 0) {
        ASSERT_EQ(GetCreditIndex(), jump);
      }
    }
    if (jump < 6) {
      EXPECT_EQ(measured, std::vector<std::string>{kCredits[jump]}) << jump;
      EXPECT_EQ(credits, std::vector<std::string>(25, kCredits[jump])) << jump;
    } else {
      EXPECT_TRUE(measured.empty()) << jump;
      EXPECT_TRUE(credits.empty()) << jump;
    }
  }
  EXPECT_EQ(GetCreditIndex(), 10);
}

TEST_F(TitleTest, WhenTheMusicEndsThatPassIsBlackAndTheNextStartsAfresh) {
  // The track lasts 700 passes: it ends during the first jump cycle.
  headless::SetSoundLength(kMusicPath, 700);
  StartAtTitle();
  for (int cycle = 0; cycle < 2; ++cycle) {
    Pass();
    ASSERT_EQ(StartsOfMusic(), 1) << cycle;
    ASSERT_EQ(RingOfPass().radius, 0);
    ASSERT_TRUE(test::Drew(kCredits[0]));
    Passes(699);
    ASSERT_EQ(GetCreditIndex(), 4) << cycle;  // jumps at passes 501, 566, 631, 696
    ASSERT_EQ(GetTitlePasses(), 700);

    Pass();  // the music has ended
    EXPECT_TRUE(test::Drawings().empty()) << cycle;
    EXPECT_EQ(StartsOfMusic(), 0);
    EXPECT_EQ(GetTitlePasses(), 0);
    EXPECT_EQ(GetCreditIndex(), 0);
    EXPECT_EQ(GetTitleRingX(), 320);
    EXPECT_EQ(GetTitleRingY(), 240);
    EXPECT_EQ(GetTitleRingRadius(), 0);
    EXPECT_EQ(GetRelocateThreshold(), 500);
    EXPECT_EQ(GetRingDelay(), 0);
    EXPECT_EQ(GetCaptionX(), 320 - CreditWidth(0) / 2);
    EXPECT_EQ(GetCaptionY(), 232);
  }
}

TEST_F(TitleTest, MusicStoppedFromOutsideRestartsTheTitleToo) {
  StartAtTitle();
  Passes(10);
  headless::EndSound(GetMusicTitle());
  Pass();
  EXPECT_TRUE(test::Drawings().empty());
  Pass();
  EXPECT_EQ(StartsOfMusic(), 1);
  EXPECT_EQ(RingOfPass().radius, 0);
  EXPECT_EQ(GetTitlePasses(), 1);
}

TEST_F(TitleTest, AnUnusableMusicHandleDoesNotCountAsEnded) {
  StartAtTitle();
  Passes(3);
  // Forgetting every loaded sound leaves the title's handle pointing at nothing: the query answers -1.
  headless::Reset(kClockStart);
  ASSERT_EQ(platform::IsSoundPlaying(GetMusicTitle()), -1);
  for (int i = 0; i < 5; ++i) {
    Pass();
    ASSERT_FALSE(test::Drawings().empty()) << i;
    EXPECT_EQ(RingOfPass().radius, 3 + i);
  }
  EXPECT_EQ(GetTitlePasses(), 8);
}

TEST_F(TitleTest, ATitleTrackThatCannotStartEndsTheProgram) {
  headless::FailLoad(kMusicPath);
  StartAtTitle();
  EXPECT_EQ(test::AbortMessage([&] { Pass(); }), "[title]\nBGMの再生に失敗しました。");
  EXPECT_TRUE(test::Drawings().empty());
}

}  // namespace
