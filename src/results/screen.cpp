#include "results/screen.h"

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
int revealStart = -1;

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
  revealStart = -1;
}

void RunResultScene() {
  if (revealStart == -1) revealStart = GetFrameCount() + 1;
  // Signed remainder: the scene's first pass sees -1 and reveals nothing yet.
  if (revealStep < kRevealAll && (GetFrameCount() - revealStart) % kPassesPerLine == 0) {
    revealStep += 1;
  }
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
int GetRevealStart() { return revealStart; }
