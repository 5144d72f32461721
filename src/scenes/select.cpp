#include "scenes/select.h"

#include <cstring>

#include "app/geometry.h"
#include "app/palette.h"
#include "assets/assets.h"
#include "input/mouse.h"
#include "mission/flow.h"
#include "platform/platform.h"
#include "scenes/ring.h"
#include "scenes/scene_controller.h"

namespace {

constexpr int kLabelCount = 5;
// In difficulty order: the index of a label is the difficulty it selects.
constexpr const char* kDifficultyLabels[kLabelCount] = {"Easy", "Normal", "Hard", "Extra",
                                                        "CantClear"};

constexpr int kCentreX = kScreenWidth / 2;
constexpr int kLabelPitch = 96;
constexpr int kLabelTop = 15;
// Only the upper part of a 25-px label reacts to the cursor.
constexpr int kHoverHeight = 15;
// Rings start just below a label's top.
constexpr int kRingDrop = 8;
constexpr int kRingGrowth = 5;
constexpr int kRingEnd = 400;

Ring selectionRings[kLabelCount];
// The label's ring ran out while the cursor stayed on it: no new ring until the cursor leaves.
bool ringExpired[kLabelCount] = {};

bool ValidIndex(int index) { return index >= 0 && index < kLabelCount; }

}  // namespace

void ResetSelectionRing(int index) {
  if (!ValidIndex(index)) return;
  Ring& ring = selectionRings[index];
  SetRingRadius(ring, 0);
  SetRingLineColor(ring, static_cast<int>(kGreen));
  SetRingFillColor(ring, static_cast<int>(kGreen));
  SetRingGrowth(ring, kRingGrowth);
}

void ResetSelection() {
  for (int i = 0; i < kLabelCount; ++i) {
    ResetSelectionRing(i);
    ringExpired[i] = false;
  }
}

void RunSelectScene() {
  int labelX[kLabelCount];
  int labelY[kLabelCount];
  bool hover[kLabelCount];

  for (int i = 0; i < kLabelCount; ++i) {
    const char* label = kDifficultyLabels[i];
    const int w =
        platform::FontTextWidth(label, static_cast<int>(std::strlen(label)), GetFontMedium());
    labelX[i] = kCentreX - w / 2;
    labelY[i] = kLabelPitch * i + kLabelTop;
    SetRingX(selectionRings[i], kCentreX);
    SetRingY(selectionRings[i], labelY[i] + kRingDrop);
    hover[i] = IsCursorInRect(labelX[i], labelY[i], w, kHoverHeight);
    if (!hover[i]) ringExpired[i] = false;
    // Only a click on a label is taken; one anywhere else lapses at the next poll.
    if (hover[i] && ConsumeClick()) {
      SetDifficulty(i);
      platform::StopSound(GetMusicTitle());
      SetScene(SceneId::Mission);
      return;
    }
  }

  platform::DrawPicture(0, 0, GetImageGrid(), true);
  bool active[kLabelCount];
  for (int i = 0; i < kLabelCount; ++i) {
    const uint32_t color = hover[i] ? kGrey : kWhite;
    // A finished ring disappears in this pass rather than being drawn once more.
    if (GetRingRadius(selectionRings[i]) >= kRingEnd) {
      ResetSelectionRing(i);
      ringExpired[i] = true;
    }
    active[i] = (GetRingRadius(selectionRings[i]) > 0 || hover[i]) && !ringExpired[i];
    platform::DrawFontText(labelX[i], labelY[i], kDifficultyLabels[i], color, GetFontMedium());
  }

  // Rings go over every label, so a disc tints the labels it covers.
  for (int i = 0; i < kLabelCount; ++i) {
    if (active[i]) DrawRing(selectionRings[i]);
  }
}

const char* GetDifficultyLabel(int index) {
  return ValidIndex(index) ? kDifficultyLabels[index] : "";
}
int GetSelectionRingRadius(int index) {
  return ValidIndex(index) ? GetRingRadius(selectionRings[index]) : 0;
}
bool IsSelectionRingExpired(int index) { return ValidIndex(index) && ringExpired[index]; }
