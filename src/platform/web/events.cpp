// The event pump on a page. It never waits: while the page is hidden or has lost the focus, the
// loop runs no passes and the clock and the music stand still (loop.cpp), the page's form of a
// minimised or left window.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

bool PumpEvents() {
  sdl::SettleStoppedMusic();  // a stopped music's short fade ends here
  SDL_Event e;
  while (SDL_PollEvent(&e)) sdl::HandleEvent(e);
  return !sdl::WindowClosed();
}

}  // namespace platform
