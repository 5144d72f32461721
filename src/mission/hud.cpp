#include "mission/hud.h"

#include <cstdio>

#include "app/fatal.h"
#include "app/geometry.h"
#include "app/palette.h"
#include "assets/assets.h"
#include "mission/judge.h"
#include "mission/player.h"
#include "platform/platform.h"

namespace {

// 525 / 5920 as the reciprocal of the double nearest to 5920 / 525, a hair below the exact
// quotient: at the few x where the quotient is whole the bar may come out one pixel shorter.
constexpr double kProgressFactor = 0.08868243243243242618;
constexpr int kTrackLeft = 110;
constexpr int kTrackRight = 635;
constexpr int kTrackTop = 460;
constexpr int kTrackBottom = 470;
constexpr int kBarTop = 465;

struct HudState {
  float time = 0.0f;  // seconds of play
  int markerWidth = 7;  // the red goal marker at the track's right end
  int progress = 0;  // the green bar, 0..525
  int distance = 0;  // still to go, one unit per 10 px
  int phase = 0;  // 0 Infiltration, 1 Return
};

HudState hud;

}  // namespace

void ResetHud() { hud = HudState{}; }

void UpdateHudValues(int elapsedFrames) {
  hud.time = static_cast<float>(elapsedFrames * (1.0 / 30.0));
  const int x = GetPlayerX();
  // Follows x in both phases, so the bar shrinks on the way back.
  hud.progress = static_cast<int>(x * kProgressFactor);
  hud.phase = IsTurnedAround() ? 1 : 0;
  hud.distance = (hud.phase == 1 ? x : kFieldWidth - x) / 10;
}

void UpdateUI() {
  // One fixed buffer for every text: nothing is allocated while the mission runs.
  char text[64];
  std::snprintf(text, sizeof text, "%5.2f", static_cast<double>(hud.time));
  platform::DrawFontText(5, 5, text, kGreen, GetFontMedium());

  platform::DrawBox(kTrackLeft, kTrackTop, kTrackRight, kTrackBottom, kWhite, true);
  platform::DrawBox(kTrackRight - hud.markerWidth, kTrackTop, kTrackRight, kTrackBottom, kRed,
                    true);
  if (hud.progress != 0) {
    platform::DrawBox(kTrackLeft, kBarTop, kTrackLeft + hud.progress, kTrackBottom, kGreen, true);
  }

  switch (hud.phase) {
    case 0:
      platform::DrawFontText(365, 5, "Mission : Infiltration", kGreen, GetFontMedium());
      break;
    case 1: platform::DrawFontText(415, 5, "Mission : Return", kGreen, GetFontMedium()); break;
    default: FatalOverrun("(from UpdateUI)");
  }

  std::snprintf(text, sizeof text, "After %im", hud.distance);
  platform::DrawFontText(5, 460, text, kGreen, GetFontSmall());
}

float GetHudTime() { return hud.time; }
int GetHudMarkerWidth() { return hud.markerWidth; }
int GetHudProgress() { return hud.progress; }
int GetHudDistance() { return hud.distance; }
int GetHudPhase() { return hud.phase; }
