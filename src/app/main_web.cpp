// The browser's entry: the same start-up and passes as main.cpp, with the loop driven by the
// page's frame callback instead of a while loop (a page must return to the browser every frame).
#include <emscripten.h>

#include "app/command_line.h"
#include "app/pacing.h"
#include "app/shell.h"
#include "platform/platform.h"
#include "platform/web/loop.h"
#include "scenes/scene_controller.h"

namespace {

void OnFrame() {
  // The game's pacing decides: most frames at 60 Hz carry no pass.
  if (!platform::web::PassDue()) return;
  const int scene = static_cast<int>(GetScene());  // the one this pass runs
  const double start = emscripten_get_now();
  const bool open = RunPass();
  // Each pass's start, cost, scene and place in its 30-pass window, for a page that wants to
  // measure them (bench/web_bench.py sets Module.pulsewakePass); nothing happens otherwise.
  EM_ASM(
      {
        if (Module.pulsewakePass) Module.pulsewakePass($0, $1, $2, $3);
      },
      start, emscripten_get_now() - start, scene, GetSecondPasses());
  if (!open) {
    ShutDownGame();
    emscripten_cancel_main_loop();
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartGame(WantsFullScreen(platform::RawCommandLine(), argc, const_cast<const char* const*>(argv)));
  // 0: the browser's own frame rate; 1: main never returns, the page keeps the game alive.
  emscripten_set_main_loop(OnFrame, 0, 1);
  return 0;
}
