// The millisecond clock and the pacing sleep on Linux.
#include <SDL.h>

#include "platform/platform.h"

namespace platform {

int GetMilliseconds() { return static_cast<int>(SDL_GetTicks() & 0x7FFFFFFFu); }

void SleepMilliseconds(int ms) {
  // SDL_Delay sleeps in the system (nanosleep on Linux): accurate to about a millisecond, no spin.
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace platform
