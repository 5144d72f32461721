// pulsewake-result-shot OUT.png SECONDS MOVES: the result screen of a cleared mission as the game
// itself draws it on the SDL platform, saved once every line has been revealed. The outcome goes in
// through the calls the judge makes on a clear; tools/take-screenshots.sh passes the time and moves
// of the recorded clear in tests/data/easy_clear.replay. Runs on SDL's dummy drivers unless told
// otherwise: no window shows, nothing plays.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "results/score.h"
#include "results/screen.h"
#include "scenes/scene_controller.h"

namespace {

bool ReadCount(const char* text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 100000) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 0, moves = 0;
  if (argc != 4 || !ReadCount(argv[2], &seconds) || !ReadCount(argv[3], &moves)) {
    std::fprintf(stderr, "usage: pulsewake-result-shot OUT.png SECONDS MOVES (0..100000 each)\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  StartGame(false);
  SetCleared(1);
  SetClearTime(seconds * 30);
  SetMoveCount(moves);
  ComputeScore();
  SetScene(SceneId::Result);
  // One line a second: the rank comes in the scene's 122nd pass.
  for (int pass = 0; pass < 200 && GetRevealStep() < 4; ++pass) UpdateAndPresentFrame();
  if (GetRevealStep() < 4) {
    std::fprintf(stderr, "pulsewake-result-shot: the result screen did not reveal its lines\n");
    return 1;
  }

  // One more pass, read back before it is presented.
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
  if (!saved) std::fprintf(stderr, "pulsewake-result-shot: %s: %s\n", argv[1], SDL_GetError());
  SDL_FreeSurface(shot);

  const MissionOutcome& o = GetMissionOutcome();
  if (saved) {
    std::printf("%s: Cleared, %dsec, %d moves, score %d, rank %s\n", argv[1], o.clearSeconds,
                o.moves, o.score, GetRankLabel(o.rankIndex));
  }
  ShutDownGame();
  return saved ? 0 : 1;
}
