// The loop on a desktop: the pass itself blocks where the game waits (the pacing's sleep, the pump
// while the window stands still), so a plain loop is all it takes.
#include "platform/platform.h"

namespace platform {

void RunLoop(bool (*pass)()) {
  while (pass()) {
  }
}

// Nothing here measures passes from outside: the native benchmarks time them themselves.
void NotePass(const char*, int) {}

}  // namespace platform
