// The game's pacing loop with a stand-in pass, built for Linux and for Windows alike: the same
// 30-pass windows (app/pacing.cpp) on the target's own clock and sleep (platform/<target>/clock.cpp),
// with SDL started for its timer as the game starts it, and a pass of fixed CPU work (about a
// game pass's) ending in SDL_RenderPresent, with no renderer, where the game presents. Run beside
// each other, the Linux build and the Windows build under Wine show what each target's sleep does
// under the same load, with nothing else of the game in the way (bench/pacing.py reads the traces).
//   pulsewake-bench-pace-loop SECONDS
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>

#include "app/pacing.h"
#include "platform/platform.h"

namespace {

volatile unsigned sink;

void StandInWork() {
  unsigned x = 1;
  for (int i = 0; i < 400000; ++i) x = x * 1664525u + 1013904223u;
  sink = x;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (SDL_Init(SDL_INIT_TIMER) != 0) return 1;
  ResetFramePacing();
  platform::GetMilliseconds();  // the seed's reading, as at the game's start
  SDL_RenderPresent(nullptr);  // the start-up's one present
  for (int pass = 0; pass < seconds * 30; ++pass) {
    StartFramePacing();
    StandInWork();
    SDL_RenderPresent(nullptr);
    FinishFramePacing();
  }
  SDL_Quit();
  return 0;
}
