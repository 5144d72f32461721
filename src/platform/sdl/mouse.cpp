// The mouse: its buttons, and its position as a pixel of the game's 640x480 picture wherever that
// picture sits in the window.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Only some video drivers can tell where the pointer is outside the window; on the others SDL's
// "global" position is just the window-relative one, and taking the window's position out of it
// would be wrong.
bool SystemKnowsThePointer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  for (const char* known : {"x11", "windows", "cocoa"}) {
    if (SDL_strcmp(driver, known) == 0) return true;
  }
  return false;
}

}  // namespace

namespace platform::sdl {

int GameButtonsFromSdl(uint32_t sdlMask) {
  // SDL numbers the buttons left, middle, right; the game's mask has right before middle.
  int buttons = 0;
  if (sdlMask & SDL_BUTTON_LMASK) buttons |= 1;
  if (sdlMask & SDL_BUTTON_RMASK) buttons |= 2;
  if (sdlMask & SDL_BUTTON_MMASK) buttons |= 4;
  // Buttons past the third keep SDL's order, in the bits after the first three.
  buttons |= static_cast<int>(sdlMask & ~(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK) &
                              0x7FFFFFFFu);
  return buttons;
}

}  // namespace platform::sdl

namespace platform {

int ReadMouseButtons() { return sdl::GameButtonsFromSdl(SDL_GetMouseState(nullptr, nullptr)); }

void GetCursorPosition(int* x, int* y) {
  int wx = 0;
  int wy = 0;
  SDL_Window* window = sdl::Window();
  if (window == nullptr) {
    SDL_GetMouseState(x, y);
    return;
  }
  if (SDL_GetMouseFocus() == window || !SystemKnowsThePointer()) {
    SDL_GetMouseState(&wx, &wy);
  } else {
    // Outside the window SDL stops tracking the pointer; ask the system where it is and take the
    // window's own position out.
    int gx = 0;
    int gy = 0;
    int px = 0;
    int py = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &px, &py);
    wx = gx - px;
    wy = gy - py;
  }
  // The scale and the black bars come out here, by the same rule that placed the picture.
  sdl::WindowPointToGame(wx, wy, x, y);
}

}  // namespace platform
