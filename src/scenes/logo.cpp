#include "scenes/logo.h"

#include "assets/assets.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "scenes/scene_controller.h"

namespace {
constexpr int kLogoPasses = 120;
constexpr int kPeakPass = 60;
constexpr int kLogoX = 270;
constexpr int kLogoY = 190;
constexpr int kLeftButton = 1;
}  // namespace

void ResetLogoScene() {}

void RunLogoScene() {
  // The logo is the first scene of a run, so the frame counter is its own pass count.
  const int a = GetFrameCount();
  if (a == kLogoPasses) {
    SetScene(SceneId::Title);
    return;
  }
  // Held, not clicked: a button held from start-up skips the logo in the very first pass.
  if (GetMouseButtons() & kLeftButton) {
    SetScene(SceneId::Title);
    return;
  }
  const int factor = a <= kPeakPass ? 4 * a : 4 * (kLogoPasses - a);
  platform::SetBlendMode(platform::BlendMode::Alpha, factor);
  platform::DrawPicture(kLogoX, kLogoY, GetImageLogo(), true);
  platform::SetBlendMode(platform::BlendMode::None, 0);
}
