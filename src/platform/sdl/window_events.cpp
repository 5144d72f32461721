// The window events every target's pump hands over: closing, and the minimising and focus that
// decide the standstill; resizes and display changes go on to the window's sizing.
#include <SDL.h>

#include "platform/sdl/sdl_internal.h"

namespace {

bool closed = false;
bool minimised = false;
bool everFocused = false;  // with no window manager a window never gets focus: it must still run
bool focusLost = false;

bool OurWindow(Uint32 windowId) {
  SDL_Window* window = platform::sdl::Window();
  return window != nullptr && windowId == SDL_GetWindowID(window);
}

}  // namespace

namespace platform::sdl {

void ResetWindowEvents() { closed = minimised = everFocused = focusLost = false; }

void HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    closed = true;
    return;
  }
  if (e.type != SDL_WINDOWEVENT || !OurWindow(e.window.windowID)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE: closed = true; break;
    case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: minimised = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      everFocused = true;
      focusLost = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: focusLost = everFocused; break;
    case SDL_WINDOWEVENT_RESIZED: NoteWindowResized(e.window.data1, e.window.data2); break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: RefitToNewDisplay(); break;
    default: break;
  }
}

bool WindowClosed() { return closed; }
bool WindowStandingStill() { return !closed && (minimised || focusLost); }

}  // namespace platform::sdl
