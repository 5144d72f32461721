// pulsewake-title-shot OUT.png PASSES: the title screen as the game itself draws it on the SDL
// platform, saved after PASSES passes of the scene (the first ring grows from the centre the same
// way every time, so the picture is the same every time). tools/web-cover.sh makes the page's start
// cover from it. Runs on SDL's dummy drivers unless told otherwise: no window shows, nothing plays.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "scenes/scene_controller.h"
#include "scenes/title.h"

namespace {

bool ReadCount(const char* text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 400) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int passes = 0;
  if (argc != 3 || !ReadCount(argv[2], &passes)) {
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
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  DispatchScene();
  constexpr int kW = platform::sdl::kScreenWidth, kH = platform::sdl::kScreenHeight;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  const bool saved =
      shot &&
      SDL_RenderReadPixels(platform::sdl::PictureRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                           shot->pixels, shot->pitch) == 0 &&
      IMG_SavePNG(shot, argv[1]) == 0;
  if (!saved) std::fprintf(stderr, "pulsewake-title-shot: %s: %s\n", argv[1], SDL_GetError());
  SDL_FreeSurface(shot);
  if (saved)
    std::printf("%s: the title after %d passes, ring radius %d\n", argv[1], passes,
                GetTitleRingRadius());
  ShutDownGame();
  return saved ? 0 : 1;
}
