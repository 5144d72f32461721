// Mouse, clock, sleep, the message box and the end of the process.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <time.h>

#include <cerrno>
#endif

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// The millisecond clock counts whole milliseconds of one high-resolution counter, so a sleep can
// end exactly when the count reaches its target instead of up to a millisecond later.
Uint64 clockBase = 0;

Uint64 Ticks() {
  const Uint64 now = SDL_GetPerformanceCounter();
  if (clockBase == 0) clockBase = now;
  return now - clockBase;
}

// Split so that neither product overflows however long the game runs.
Uint64 TicksToMs(Uint64 ticks) {
  const Uint64 f = SDL_GetPerformanceFrequency();
  return ticks / f * 1000 + ticks % f * 1000 / f;
}

Uint64 MsToTicks(Uint64 ms) {
  const Uint64 f = SDL_GetPerformanceFrequency();
  return ms / 1000 * f + (ms % 1000 * f + 999) / 1000;
}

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
  buttons |= static_cast<int>(sdlMask & ~(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK) & 0x7FFFFFFFu);
  return buttons;
}

}  // namespace platform::sdl

namespace platform {

int GetMouseButtons() { return sdl::GameButtonsFromSdl(SDL_GetMouseState(nullptr, nullptr)); }

void GetCursorPosition(int* x, int* y) {
  int wx = 0;
  int wy = 0;
  SDL_Window* window = sdl::Window();
  SDL_Renderer* renderer = sdl::Renderer();
  if (window == nullptr || renderer == nullptr) {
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
  // Window pixels to drawing-area pixels: the scale and letterbox of a full screen come out here.
  float lx = 0;
  float ly = 0;
  SDL_RenderWindowToLogical(renderer, wx, wy, &lx, &ly);
  *x = static_cast<int>(std::floor(lx));
  *y = static_cast<int>(std::floor(ly));
}

int GetMilliseconds() { return static_cast<int>(TicksToMs(Ticks()) & 0x7FFFFFFFu); }

void SleepMilliseconds(int ms) {
  if (ms <= 0) return;
#ifdef _WIN32
  SDL_Delay(static_cast<Uint32>(ms));
#else
  // Until the clock reads `ms` more than it reads now: the caller's wait was worked out from a
  // whole-millisecond reading, and sleeping `ms` from this instant would add the part of the
  // millisecond already gone. Sleeps in the system, never spins.
  const Uint64 now = Ticks();
  const Uint64 target = MsToTicks(TicksToMs(now) + static_cast<Uint64>(ms));  // first tick of it
  const Uint64 wait = target > now ? target - now : 0;
  const Uint64 f = SDL_GetPerformanceFrequency();
  const Uint64 nanoseconds = wait / f * 1000000000ull + (wait % f * 1000000000ull + f - 1) / f;
  timespec span{static_cast<time_t>(nanoseconds / 1000000000ull),
                static_cast<long>(nanoseconds % 1000000000ull)};
  while (nanosleep(&span, &span) != 0 && errno == EINTR) {
  }
#endif
}

bool ShowMessageBox(const char* title, const char* text) {
  // A full-screen window would cover the box, and the user could not dismiss what they cannot see.
  if (sdl::FullScreen() && sdl::Window() != nullptr) SDL_HideWindow(sdl::Window());
  return SDL_ShowSimpleMessageBox(0, title ? title : "", text ? text : "", nullptr) == 0;
}

void EndProcess(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
