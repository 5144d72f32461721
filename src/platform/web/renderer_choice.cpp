// The page keeps its WebGL renderer even on a software rasteriser: the canvas already holds a WebGL
// context by then, and SDL's software renderer would need a 2D one from the same canvas, which the
// browser refuses.
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

bool SwapSoftwareOpenGl() { return false; }

}  // namespace platform::sdl
