// The floor for the browser benchmark: the same page loop, platform and pacing as the game, with a
// pass that only clears and presents the canvas. bench/web_bench.py compares the game's passes
// with these.
#include <emscripten.h>

#include "app/pacing.h"
#include "platform/platform.h"
#include "platform/web/loop.h"

namespace {

void OnFrame() {
  if (!platform::web::PassDue()) return;
  const double start = emscripten_get_now();
  platform::PumpEvents();
  StartFramePacing();
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  platform::Present();
  FinishFramePacing();
  EM_ASM(
      {
        if (Module.pulsewakePass) Module.pulsewakePass($0, $1, -1, $2);
      },
      start, emscripten_get_now() - start, GetSecondPasses());
}

}  // namespace

int main() {
  ResetFramePacing();
  if (!platform::StartWindow(false, "bare")) return 1;
  emscripten_set_main_loop(OnFrame, 0, 1);
  return 0;
}
