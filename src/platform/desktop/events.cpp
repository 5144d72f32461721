// The event pump on a desktop: a minimised or left window blocks here until it is back.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

bool PumpEvents() {
  sdl::SettleStoppedMusic();  // a stopped music's short fade ends here
  SDL_Event e;
  while (SDL_PollEvent(&e)) sdl::HandleEvent(e);
  if (sdl::WindowClosed()) return false;
  if (!sdl::WindowStandingStill()) return true;

  // Minimised or left for another window: nothing runs, nothing is presented, and the music waits
  // where it stood. SDL_WaitEvent sleeps in the system until something happens.
  sdl::PauseMusicForStandstill();
  while (sdl::WindowStandingStill()) {
    if (SDL_WaitEvent(&e)) sdl::HandleEvent(e);
  }
  sdl::ResumeMusicAfterStandstill();
  return !sdl::WindowClosed();
}

}  // namespace platform
