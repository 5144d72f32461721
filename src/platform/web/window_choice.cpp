// How the page wants its SDL window and renderer.
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

// The page sizes the canvas itself, in device pixels (page_layout.cpp). SDL's high-DPI mode would
// multiply that size by the pixel ratio once more and draw for a canvas that large.
Uint32 TargetWindowFlags() { return 0; }

// The page keeps its WebGL renderer even on a software rasteriser: the canvas already holds a WebGL
// context by then, and SDL's software renderer would need a 2D one from the same canvas, which the
// browser refuses.
bool SwapSoftwareOpenGl() { return false; }

}  // namespace platform::sdl
