// The floor for the browser benchmark: the game's own platform, loop and pacing, with a pass that
// only clears and presents the canvas. bench/web_bench.py compares the game's passes with these.
// A program of its own rather than a mode of the game, so the game carries no benchmark switch.
#include "app/pacing.h"
#include "platform/platform.h"

namespace {

bool FloorPass() {
  platform::PumpEvents();
  StartFramePacing();
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  platform::Present();
  FinishFramePacing();
  platform::NotePass("floor", GetSecondPasses());
  return true;
}

}  // namespace

int main() {
  ResetFramePacing();
  if (!platform::StartWindow(false, "bare")) return 1;
  platform::RunLoop(FloorPass);
  return 0;
}
