// The event pump on a page. It never waits: a hidden page gets no frame callbacks at all, and the
// clock and the music stand still meanwhile (clock.cpp), which is the page's form of a minimised
// window. A page that merely lost the focus keeps playing, as pages do.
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
