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

// WebGL runs in the browser's GPU process; where that process rasterises on the CPU (SwiftShader,
// as on machines without a usable GPU), the game's translucent discs kept it busy most of every
// frame and the page lost its frames waiting for it, more so on a large canvas. Drawn in the page
// (1.5-2 ms a pass), the picture costs that process one 640x480 upload and one scaled copy a pass,
// whatever the GPU and the canvas size.
bool DrawPictureOnCpu() { return true; }

}  // namespace platform::sdl
