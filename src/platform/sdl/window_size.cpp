// The window's size: opened at the largest whole multiple of 640x480 that fits the display under
// the pointer, refitted when it moves to another display, and left alone once the player has
// chosen a size of their own.
#include <SDL.h>

#include <algorithm>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_testing.h"

namespace {

using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;

// The size the game last gave the window itself; any other size is the player's doing, and from
// then on the window keeps the size the player chose.
int ourWidth = 0;
int ourHeight = 0;
bool resizedByPlayer = false;

bool displayStandIn = false;  // tests only: a display and frame in place of the machine's
platform::sdl::DisplayForTest standIn;

bool UsableBounds(int display, SDL_Rect* usable) {
  if (displayStandIn) {
    *usable = SDL_Rect{0, 0, standIn.usableWidth, standIn.usableHeight};
    return true;
  }
  return SDL_GetDisplayUsableBounds(display, usable) == 0;
}

// The window manager's frame around the window, 0 where it is not known (yet).
bool FrameSize(int* top, int* left, int* bottom, int* right) {
  if (displayStandIn) {
    *top = standIn.frameTop;
    *left = standIn.frameLeft;
    *bottom = standIn.frameBottom;
    *right = standIn.frameRight;
    return true;
  }
  return SDL_GetWindowBordersSize(platform::sdl::Window(), top, left, bottom, right) == 0;
}

// The largest whole multiple of 640x480 whose window, frame included, fits the usable area of the
// display; 1 when not even that fits (a 1024x768 screen gets the 640x480 window of old).
int LargestWholeMultiple(int display, int frameWidth, int frameHeight) {
  SDL_Rect usable;
  if (!UsableBounds(display, &usable)) return 1;
  const int k =
      std::min((usable.w - frameWidth) / kScreenWidth, (usable.h - frameHeight) / kScreenHeight);
  return std::max(k, 1);
}

void SetWindowSizeOurselves(int width, int height) {
  ourWidth = width;
  ourHeight = height;
  SDL_SetWindowSize(platform::sdl::Window(), width, height);
}

}  // namespace

namespace platform::sdl {

void ResetWindowSize() {
  resizedByPlayer = false;
  // A new window opens at 640x480, the game's own size until it is fitted.
  if (Window() == nullptr) {
    ourWidth = kScreenWidth;
    ourHeight = kScreenHeight;
  }
}

// The display the pointer is on, so the game opens where the player is looking.
int DisplayUnderPointer() {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point p{x, y};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&p, &bounds)) return d;
  }
  return 0;
}

// Sizes the still hidden window for the display and shows it. Where the frame cannot change the
// choice nothing waits for it. Windows knows a hidden window's frame; an X window manager frames a
// window only once it is shown, so there it shows at the size a generous frame would allow and
// grows if the real frame leaves room.
void FitWindowToDisplay(int display) {
  SDL_Window* window = Window();
  constexpr int kWidestFrame = 64;  // beyond any window manager's frame
  constexpr int kTallestFrame = 96;  // a title bar and a bottom edge, generously
  const int unframed = LargestWholeMultiple(display, 0, 0);
  const int generous = LargestWholeMultiple(display, kWidestFrame, kTallestFrame);
  int k = unframed;
  if (unframed != generous) {
    int top = 0, left = 0, bottom = 0, right = 0;
    auto frameKnown = [&] {
      return FrameSize(&top, &left, &bottom, &right) && top + bottom + left + right > 0;
    };
    if (!frameKnown()) {
      SetWindowSizeOurselves(generous * kScreenWidth, generous * kScreenHeight);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      SDL_ShowWindow(window);
      const Uint32 waitUntil = SDL_GetTicks() + 300;
      // Pumping lets the window manager's frame reach SDL; the events stay queued for the game.
      while (SDL_PumpEvents(), !frameKnown() && !SDL_TICKS_PASSED(SDL_GetTicks(), waitUntil)) {
        SDL_Delay(10);
      }
    }
    k = frameKnown() ? LargestWholeMultiple(display, left + right, top + bottom) : generous;
  }
  SetWindowSizeOurselves(k * kScreenWidth, k * kScreenHeight);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  SDL_ShowWindow(window);
}

// The window moved to another display (on Windows, possibly of another scale): unless the player
// chose its size, it takes the size that display gives it.
void RefitToNewDisplay() {
  SDL_Window* window = Window();
  if (FullScreen() || resizedByPlayer) return;
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0) return;
  const int k = LargestWholeMultiple(display, 0, 0);
  int top = 0, left = 0, bottom = 0, right = 0;
  FrameSize(&top, &left, &bottom, &right);
  const int framed = LargestWholeMultiple(display, left + right, top + bottom);
  const int chosen = std::min(k, framed);
  if (chosen * kScreenWidth != ourWidth || chosen * kScreenHeight != ourHeight) {
    SetWindowSizeOurselves(chosen * kScreenWidth, chosen * kScreenHeight);
  }
}

void NoteWindowResized(int width, int height) {
  // A maximised window is the window manager's size, not a choice to keep.
  if (!FullScreen() && !(SDL_GetWindowFlags(Window()) & SDL_WINDOW_MAXIMIZED) &&
      (width != ourWidth || height != ourHeight)) {
    resizedByPlayer = true;
  }
}

void UseDisplayForTest(const DisplayForTest* display) {
  displayStandIn = display != nullptr;
  if (display) standIn = *display;
}

}  // namespace platform::sdl
