#include "scenes/title.h"

#include <climits>
#include <cstring>

#include "app/fatal.h"
#include "app/geometry.h"
#include "app/palette.h"
#include "app/random.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "scenes/ring.h"
#include "scenes/scene_controller.h"

namespace {

// Who made the game, in the order the credit sequence shows them.
constexpr const char* kCreditLines[] = {
    "Game by the Pulsewake team",
    "Music: our pulsewake-synth",
    "Pictures: our pulsewake-draw",
    "Made with SDL2",
    "Compiled with GCC",
    "Developed on Debian GNU/Linux",
};
constexpr int kCreditLineCount = static_cast<int>(sizeof kCreditLines / sizeof kCreditLines[0]);

constexpr int kCentreX = kScreenWidth / 2;
constexpr int kCentreY = kScreenHeight / 2;
// The first ring grows slowly from the centre; after that it jumps and grows fast.
constexpr int kFirstThreshold = 500;
constexpr int kFirstGrowth = 1;
constexpr int kJumpThreshold = 120;
constexpr int kJumpGrowth = 5;
constexpr int kJumpDelay = 40;
// Jump targets lie on a coarse 7 x 5 grid, 80 px apart and 80 px in from the edges.
constexpr int kGridStep = 80;
constexpr int kGridColumns = 7;
constexpr int kGridRows = 5;
// A caption's top sits this far above the ring's centre, so its 15-px text is centred on it.
constexpr int kCaptionRise = 8;

constexpr int kHintX = 475;
constexpr int kHintY = 465;

Ring titleRing;
int relocateThreshold = 0;
int ringDelay = 0;
int creditIndex = 0;
int captionX = 0;
int captionY = 0;
int titlePasses = 0;

int CreditWidth(int index) {
  const char* text = kCreditLines[index];
  return platform::FontTextWidth(text, static_cast<int>(std::strlen(text)), GetFontSmall());
}

void CentreCaption(int index, int x, int y) {
  captionX = x - CreditWidth(index) / 2;
  captionY = y - kCaptionRise;
}

void Jump() {
  const int a = NextRandom();
  const int b = NextRandom();
  const int nx = (a % kGridColumns) * kGridStep + kGridStep;
  const int ny = (b % kGridRows) * kGridStep + kGridStep;
  SetRingX(titleRing, nx);
  SetRingY(titleRing, ny);
  SetRingRadius(titleRing, 0);
  SetRingGrowth(titleRing, kJumpGrowth);
  relocateThreshold = kJumpThreshold;
  ringDelay = kJumpDelay;
  // Past the last line the ring keeps jumping with no text; the count only has to stay >= 6.
  if (creditIndex < INT_MAX) ++creditIndex;
  if (creditIndex < kCreditLineCount) CentreCaption(creditIndex, nx, ny);
}

}  // namespace

void ResetTitle() {
  SetRingX(titleRing, kCentreX);
  SetRingY(titleRing, kCentreY);
  SetRingRadius(titleRing, 0);
  SetRingLineColor(titleRing, static_cast<int>(kGreen));
  SetRingGrowth(titleRing, kFirstGrowth);
  SetRingFillColor(titleRing, static_cast<int>(kDarkGreen));
  relocateThreshold = kFirstThreshold;
  ringDelay = 0;
  creditIndex = 0;
  CentreCaption(0, kCentreX, kCentreY);
  titlePasses = 0;
}

void RunTitleScene() {
  if (titlePasses == 0 && platform::StartSound(GetMusicTitle(), platform::PlayType::Once) == -1) {
    FatalAbort("[title]\nBGMの再生に失敗しました。");
  }
  // The music carries on into the selection, which stops it when the mission starts.
  if (ConsumeClick()) SetScene(SceneId::Select);
  if (ringDelay > 0) --ringDelay;
  if (GetRingRadius(titleRing) > relocateThreshold) Jump();

  // Only a plain "stopped" restarts the sequence; an unusable handle (-1) is not an end.
  if (platform::IsSoundPlaying(GetMusicTitle()) == 0) {
    ResetTitle();
    return;
  }

  platform::DrawPicture(0, 0, GetImageGrid(), true);
  platform::DrawFontText(0, 0, "Pulsewake", kGreen, GetFontMedium());
  platform::DrawFontText(kHintX, kHintY, "Left Click To Start!!", kGreen, GetFontSmall());
  if (ringDelay == 0) {
    DrawRing(titleRing);
    if (creditIndex < kCreditLineCount) {
      platform::DrawFontText(captionX, captionY, kCreditLines[creditIndex], kWhite, GetFontSmall());
    }
  }
  // Only its being 0 matters (the music starts then), so it must never wrap back to 0.
  if (titlePasses < INT_MAX) ++titlePasses;
}

int GetTitleRingX() { return GetRingX(titleRing); }
int GetTitleRingY() { return GetRingY(titleRing); }
int GetTitleRingRadius() { return GetRingRadius(titleRing); }
int GetRelocateThreshold() { return relocateThreshold; }
int GetRingDelay() { return ringDelay; }
int GetCreditIndex() { return creditIndex; }
int GetCaptionX() { return captionX; }
int GetCaptionY() { return captionY; }
int GetTitlePasses() { return titlePasses; }
int GetCreditLineCount() { return kCreditLineCount; }
const char* GetCreditLine(int index) {
  if (index < 0 || index >= kCreditLineCount) return "";
  return kCreditLines[index];
}
