// A window drawn through OpenGL on the CPU (Mesa's llvmpipe, no GPU driver) is cheaper to fill with
// SDL's own software renderer, which writes straight into the window.
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

bool SwapSoftwareOpenGl() { return true; }

}  // namespace platform::sdl
