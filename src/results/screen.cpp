#include "results/screen.h"

#include <cstdint>
#include <cstdio>

#include "app/palette.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "results/score.h"
#include "scenes/scene_controller.h"

namespace {

constexpr int kRevealAll = 4;
constexpr int kPassesPerLine = 30;
constexpr int kValueX = 100;

int revealStep = -1;
// The frame counter in the scene's first pass. A flag of its own says whether it is set: every
// count, -1 included, is a real frame number once the counter has run long enough.
bool revealStarted = false;
uint32_t revealFirstPass = 0;

void DrawLabels() {
  platform::DrawFontText(5, 5, "RESULT", kGreen, GetFontMedium());
  platform::DrawFontText(5, 45, "Mission", kGreen, GetFontSmall());
  platform::DrawFontText(5, 60, "ClearTime", kGreen, GetFontSmall());
  platform::DrawFontText(5, 75, "MoveCount", kGreen, GetFontSmall());
  platform::DrawFontText(5, 115, "Score", kGreen, GetFontMedium());
  platform::DrawFontText(5, 155, "Rank", kGreen, GetFontMedium());
}

void DrawValues() {
  const MissionOutcome& outcome = GetMissionOutcome();
  const bool cleared = outcome.cleared != 0;
  char text[32];
  if (revealStep >= 0) {
    platform::DrawFontText(kValueX, 45, cleared ? "Cleared" : "Failed", kWhite, GetFontSmall());
  }
  if (revealStep >= 1) {
    if (cleared) std::snprintf(text, sizeof text, "%isec", outcome.clearSeconds);
    platform::DrawFontText(kValueX, 60, cleared ? text : "none", kWhite, GetFontSmall());
  }
  if (revealStep >= 2) {
    if (cleared) std::snprintf(text, sizeof text, "%i", outcome.moves);
    platform::DrawFontText(kValueX, 75, cleared ? text : "none", kWhite, GetFontSmall());
  }
  if (revealStep >= 3) {
    if (cleared) std::snprintf(text, sizeof text, "%i", outcome.score);
    platform::DrawFontText(kValueX, 115, cleared ? text : "none", kWhite, GetFontMedium());
  }
  if (revealStep >= 4) {
    platform::DrawFontText(kValueX, 155, GetRankLabel(outcome.rankIndex), kWhite, GetFontLarge());
  }
}

}  // namespace

void ResetResultScreen() {
  revealStep = -1;
  revealStarted = false;
  revealFirstPass = 0;
}

void RunResultScene() {
  const auto now = static_cast<uint32_t>(GetFrameCount());
  if (!revealStarted) {
    revealStarted = true;
    revealFirstPass = now;
  }
  // Passes since the first, counted modulo 2^32 so that the counter's wrap changes nothing. The
  // first pass reveals nothing; the second shows the first line, and every 30th after it the next.
  const uint32_t since = now - revealFirstPass;
  if (revealStep < kRevealAll && since % kPassesPerLine == 1) revealStep += 1;
  if (ConsumeClick()) {
    if (revealStep < kRevealAll) {
      revealStep = kRevealAll;
    } else {
      ResetAllScenes();
      SetScene(SceneId::Title);
    }
  }
  platform::DrawPicture(0, 0, GetImageGrid(), true);
  DrawLabels();
  DrawValues();
  if (revealStep >= kRevealAll) {
    platform::DrawFontText(475, 465, "Left Click To Title.", kGreen, GetFontSmall());
  }
}

int GetRevealStep() { return revealStep; }
bool IsRevealStarted() { return revealStarted; }
