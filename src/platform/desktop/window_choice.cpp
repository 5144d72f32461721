// How a desktop wants its SDL window and renderer.
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

// The player may resize the window; where the system counts it in points (high DPI), the drawable
// still has every pixel, and the picture is fitted to those.
Uint32 TargetWindowFlags() { return SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE; }

// A window drawn through OpenGL on the CPU (Mesa's llvmpipe, no GPU driver) is cheaper to fill with
// SDL's own software renderer, which writes straight into the window.
bool SwapSoftwareOpenGl() { return true; }

// With a GPU the window's renderer draws the picture fastest itself; without one the software
// renderer above already draws straight into the window.
bool DrawPictureOnCpu() { return false; }

// A window shows what its renderer presents.
bool ShowsPictureItself() { return false; }
void ShowPicture(SDL_Surface*) {}

}  // namespace platform::sdl
