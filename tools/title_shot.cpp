// pulsewake-title-shot OUT.png PASSES: the title screen as the game itself draws it on the SDL
// platform, saved after PASSES passes of the scene (the first ring grows from the centre the same
// way every time, so the picture is the same every time). tools/web-cover.sh makes the page's start
// cover from it. Runs on SDL's dummy drivers unless told otherwise: no window shows, nothing plays.
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "scene_shot.h"
#include "scenes/scene_controller.h"
#include "scenes/title.h"

int main(int argc, char** argv) {
  int passes = 0;
  if (argc != 3 || !scene_shot::ReadCount(argv[2], 1, 400, &passes)) {
    std::fprintf(
        stderr,
        "usage: pulsewake-title-shot OUT.png PASSES (1..400, before the ring's first jump)\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  StartGame(false);
  SetScene(SceneId::Title);
  for (int pass = 1; pass < passes; ++pass) UpdateAndPresentFrame();
  // The title starts over when its music stops; it must still be on its first ring.
  if (GetTitlePasses() < passes - 1 || GetRingDelay() != 0) {
    std::fprintf(stderr,
                 "pulsewake-title-shot: the title did not run %d passes on its first ring\n",
                 passes);
    return 1;
  }

  // The last pass, read back before it is presented.
  const bool saved = scene_shot::SaveNextPass("pulsewake-title-shot", argv[1]);
  if (saved)
    std::printf("%s: the title after %d passes, ring radius %d\n", argv[1], passes,
                GetTitleRingRadius());
  ShutDownGame();
  return saved ? 0 : 1;
}
