// The window: its start-up and shut-down, and where the picture sits in it. The renderers are in
// renderer.cpp, the window's size in window_size.cpp, its events in window_events.cpp and the
// frame's present in present.cpp. The pump itself is each target's own, in platform/<target>/.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_test_font.h>

#include <string>

#include "platform/platform.h"
#include "platform/sdl/picture_fit.h"
#include "platform/sdl/sdl_internal.h"

namespace {

using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;
using platform::sdl::PictureFit;

SDL_Window* window = nullptr;
bool fullScreen = false;
std::string lastError;

// SDL quietly picks a driver that shows nothing when there is no display. A game nobody can see
// (playing its music until killed) is worse than one that refuses to start, unless the user
// asked for exactly that driver.
bool InvisibleDriverNotAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) {
    return false;
  }
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked == nullptr || SDL_strcasestr(asked, driver) == nullptr;
}

void DestroyWindow() {
  platform::sdl::ReleasePresenting();
  platform::sdl::DestroyRenderers();
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
}

bool Fail(const std::string& what) {
  lastError = what;
  DestroyWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return false;
}

}  // namespace

namespace platform::sdl {

SDL_Window* Window() { return window; }
bool FullScreen() { return fullScreen; }
void SetLastError(const std::string& reason) { lastError = reason; }

PictureFit CurrentFit() {
  if (window == nullptr) return FitPicture(0, 0);
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return FitPicture(w, h);
}

void WindowPointToGame(int windowX, int windowY, int* x, int* y) {
  // Window coordinates are points; the picture is placed in device pixels (more of them than
  // points on a high-DPI screen).
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window, &pointsW, &pointsH);
  SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
  const double sx = pointsW > 0 && pixelsW > 0 ? static_cast<double>(pixelsW) / pointsW : 1.0;
  const double sy = pointsH > 0 && pixelsH > 0 ? static_cast<double>(pixelsH) / pointsH : 1.0;
  DevicePointToGame(FitPicture(pixelsW, pixelsH), windowX * sx, windowY * sy, x, y);
}

}  // namespace platform::sdl

namespace platform {

bool StartWindow(bool fullScreenWanted, const char* title) {
  lastError.clear();
  sdl::ResetWindowEvents();
  sdl::ResetWindowSize();
  if (window != nullptr) return true;
  // The game has its own main(), not SDL's entry point: SDL on Windows refuses to start until told.
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    lastError = SDL_GetError();
    return false;
  }
  if (InvisibleDriverNotAskedFor()) {
    return Fail("no display: set DISPLAY or SDL_VIDEODRIVER");
  }

  fullScreen = fullScreenWanted;
  const int display = sdl::DisplayUnderPointer();
  Uint32 flags = sdl::TargetWindowFlags();
  // A window shows once it has its size (FitWindowToDisplay), not at 640x480 first.
  flags |= fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN;
  window =
      SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                       SDL_WINDOWPOS_CENTERED_DISPLAY(display), kScreenWidth, kScreenHeight, flags);
  if (window == nullptr) return Fail(SDL_GetError());
  std::string error;
  if (!sdl::CreateRenderers(window, &error)) return Fail(error);
  // Keeps the window from shrinking below the picture's 1x; a smaller full screen still works.
  SDL_SetWindowMinimumSize(window, kScreenWidth / 2, kScreenHeight / 2);
  if (!fullScreen) sdl::FitWindowToDisplay(display);

  // The system's pointer shows in both modes: the game is played with the mouse alone, and in
  // full screen the player would otherwise aim every step blind until the crosshair appears.
  SDL_ShowCursor(SDL_ENABLE);
  IMG_Init(IMG_INIT_PNG);

  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  sdl::ResetPresenting();
  SetBlendMode(BlendMode::None, 0);
  // The mixer opens with the window, so the first sound load finds it ready (or silent).
  sdl::EnsureAudio();
  return true;
}

const char* LastError() { return lastError.c_str(); }

void ShutDown() {
  sdl::ReleaseSounds();
  sdl::ReleaseFonts();
  sdl::ReleasePictures();
  // The small font keeps its glyphs as textures of the renderer that drew them.
  SDLTest_CleanupTextDrawing();
  DestroyWindow();
  IMG_Quit();
  SDL_Quit();
}

}  // namespace platform
