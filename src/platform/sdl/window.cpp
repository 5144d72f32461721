// The window, the renderer behind it, the window events that decide the standstill, and the
// frame's clear/present. The pump itself is each target's own, in platform/<target>/.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_test_font.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool fullScreen = false;
std::string lastError;

// Window state that decides the standstill.
bool closed = false;
bool minimised = false;
bool everFocused = false;  // with no window manager a window never gets focus: it must still run
bool focusLost = false;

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

// True when the renderer draws through OpenGL rasterised on the CPU (Mesa's llvmpipe and kin, as
// on a machine without a GPU driver or under Xvfb): every translucent pixel then costs far more
// than SDL's own software renderer drawing straight into the window.
bool IsSoftwareOpenGl(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (SDL_strcasestr(name, software) != nullptr) return true;
  }
  return false;
}

SDL_Renderer* CreateRenderer(SDL_Window* w) {
  // Accelerated with the present waiting for the retrace where the machine has it; SDL's software
  // renderer otherwise (it is also what a display-less test run gets). A renderer named in
  // SDL_RENDER_DRIVER is taken as it is.
  if (SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
    if (SDL_getenv("SDL_RENDER_DRIVER") != nullptr || !platform::sdl::SwapSoftwareOpenGl() ||
        !IsSoftwareOpenGl(r)) {
      return r;
    }
    SDL_DestroyRenderer(r);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* software = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE)) return software;
  }
  if (SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC)) return r;
  return SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
}

bool Fail(const std::string& what) {
  lastError = what;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return false;
}

bool OurWindow(Uint32 windowId) { return window != nullptr && windowId == SDL_GetWindowID(window); }

void Handle(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    closed = true;
    return;
  }
  if (e.type != SDL_WINDOWEVENT || !OurWindow(e.window.windowID)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closed = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      everFocused = true;
      focusLost = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focusLost = everFocused;
      break;
    default:
      break;
  }
}

bool StandingStill() { return !closed && (minimised || focusLost); }

}  // namespace

namespace platform::sdl {

SDL_Window* Window() { return window; }
SDL_Renderer* Renderer() { return renderer; }
bool FullScreen() { return fullScreen; }
void SetLastError(const std::string& reason) { lastError = reason; }
void HandleEvent(const SDL_Event& e) { Handle(e); }
bool WindowClosed() { return closed; }
bool WindowStandingStill() { return StandingStill(); }

}  // namespace platform::sdl

namespace platform {

bool StartWindow(bool fullScreenWanted, const char* title) {
  lastError.clear();
  closed = minimised = everFocused = focusLost = false;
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
  const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_SHOWN;
  window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            sdl::kScreenWidth, sdl::kScreenHeight, flags);
  if (window == nullptr) return Fail(SDL_GetError());
  renderer = CreateRenderer(window);
  if (renderer == nullptr) return Fail(SDL_GetError());

  // The game draws for 640x480; SDL scales that to the window and letterboxes a full screen of
  // another shape, and hands the cursor back in the same 640x480 pixels.
  SDL_RenderSetLogicalSize(renderer, sdl::kScreenWidth, sdl::kScreenHeight);
  // The system's pointer shows in both modes: the game is played with the mouse alone, and in
  // full screen the player would otherwise aim every step blind until the crosshair appears.
  SDL_ShowCursor(SDL_ENABLE);
  IMG_Init(IMG_INIT_PNG);

  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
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
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  IMG_Quit();
  SDL_Quit();
}

void SetDrawTargetBackBuffer() {
  if (renderer) SDL_SetRenderTarget(renderer, nullptr);
}

void ClearDrawTarget() {
  if (!renderer) return;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
}

void Present() {
  if (renderer) SDL_RenderPresent(renderer);
}

}  // namespace platform
