// The window, the renderer behind it, the window events that decide the standstill, and the
// frame's clear/present. The game draws into a 640x480 picture of its own; Present() puts that
// picture into the window's drawable area by the one fitting rule (picture_fit.h), black around
// it. The picture is a target texture of the window's renderer, or, where the target draws on the
// CPU (DrawPictureOnCpu), a surface of its own that Present() uploads once a frame, or that the
// target shows itself with no renderer of the window (ShowsPictureItself). The pump itself
// is each target's own, in platform/<target>/.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_test_font.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/picture_fit.h"
#include "platform/sdl/sdl_internal.h"

namespace {

using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;
using platform::sdl::PictureFit;
using platform::sdl::Scaling;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;  // puts the picture into the window
bool fullScreen = false;
std::string lastError;

// The game's 640x480 picture (every drawing call lands here), and for the sharp scaling the same
// picture blown up nearest-neighbour to the whole multiple just above the fitted size. Drawn on
// the CPU, the picture is cpuPicture, drawn by cpuDrawer, and `picture` is its copy on the window's
// renderer; otherwise `picture` is the window renderer's own target.
SDL_Texture* picture = nullptr;
SDL_Surface* cpuPicture = nullptr;
SDL_Renderer* cpuDrawer = nullptr;
bool pictureOnCpuForced = false;
SDL_Texture* blownUp = nullptr;
int blownUpFactor = 0;
PictureFit presentedFit;

// Window state that decides the standstill.
bool closed = false;
bool minimised = false;
bool everFocused = false;  // with no window manager a window never gets focus: it must still run
bool focusLost = false;

// The size the game last gave the window itself; any other size is the player's doing, and from
// then on the window keeps the size the player chose.
int ourWidth = 0;
int ourHeight = 0;
bool resizedByPlayer = false;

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

void DestroyPictures() {
  if (blownUp) SDL_DestroyTexture(blownUp);
  if (picture) SDL_DestroyTexture(picture);
  if (cpuDrawer) SDL_DestroyRenderer(cpuDrawer);
  if (cpuPicture) SDL_FreeSurface(cpuPicture);
  blownUp = nullptr;
  picture = nullptr;
  cpuDrawer = nullptr;
  cpuPicture = nullptr;
  blownUpFactor = 0;
}

bool Fail(const std::string& what) {
  lastError = what;
  DestroyPictures();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return false;
}

// The window's own pixel format where the renderer has it, so that the software renderer's copies
// to the window need no conversion.
Uint32 PictureFormat() {
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_RendererInfo info;
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == windowFormat && !SDL_ISPIXELFORMAT_INDEXED(windowFormat)) {
        format = windowFormat;
      }
    }
  }
  return format;
}

SDL_Texture* CreateTexture(int width, int height, SDL_ScaleMode scaleMode, SDL_TextureAccess access) {
  SDL_Texture* t = SDL_CreateTexture(renderer, PictureFormat(), access, width, height);
  if (t != nullptr) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, scaleMode);
  }
  return t;
}

SDL_Texture* CreateTarget(int width, int height, SDL_ScaleMode scaleMode) {
  return CreateTexture(width, height, scaleMode, SDL_TEXTUREACCESS_TARGET);
}

// The picture as a surface drawn by SDL's software renderer, and the texture it is uploaded to.
// Where OpenGL draws on the CPU behind another process (a browser's WebGL on SwiftShader), every
// translucent disc costs that process a pass over its pixels and a round trip; drawn here, the
// frame costs it one upload and one copy.
bool CreateCpuPicture() {
  cpuPicture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, PictureFormat());
  if (cpuPicture == nullptr) return false;
  cpuDrawer = SDL_CreateSoftwareRenderer(cpuPicture);
  if (renderer == nullptr) return cpuDrawer != nullptr;  // the target shows the surface itself
  picture = CreateTexture(kScreenWidth, kScreenHeight, SDL_ScaleModeNearest, SDL_TEXTUREACCESS_STREAMING);
  return cpuDrawer != nullptr && picture != nullptr;
}

// The renderer every drawing call goes to.
SDL_Renderer* Drawer() { return cpuDrawer ? cpuDrawer : renderer; }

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

// The largest whole multiple of 640x480 whose window, frame included, fits the usable area of the
// display; 1 when not even that fits (a 1024x768 screen gets the 640x480 window of old).
int LargestWholeMultiple(int display, int frameWidth, int frameHeight) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
  const int k = std::min((usable.w - frameWidth) / kScreenWidth, (usable.h - frameHeight) / kScreenHeight);
  return std::max(k, 1);
}

void SetWindowSizeOurselves(int width, int height) {
  ourWidth = width;
  ourHeight = height;
  SDL_SetWindowSize(window, width, height);
}

// Sizes the still hidden window for the display and shows it. Where the frame cannot change the
// choice nothing waits for it. Windows knows a hidden window's frame; an X window manager frames a
// window only once it is shown, so there it shows at the size a generous frame would allow and
// grows if the real frame leaves room.
void FitWindowToDisplay(int display) {
  constexpr int kWidestFrame = 64;  // beyond any window manager's frame
  constexpr int kTallestFrame = 96;  // a title bar and a bottom edge, generously
  const int unframed = LargestWholeMultiple(display, 0, 0);
  const int generous = LargestWholeMultiple(display, kWidestFrame, kTallestFrame);
  int k = unframed;
  if (unframed != generous) {
    int top = 0, left = 0, bottom = 0, right = 0;
    auto frameKnown = [&] {
      return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
             top + bottom + left + right > 0;
    };
    if (!frameKnown()) {
      SetWindowSizeOurselves(generous * kScreenWidth, generous * kScreenHeight);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      SDL_ShowWindow(window);
      const Uint32 waitUntil = SDL_GetTicks() + 300;
      // Pumping lets the window manager's frame reach SDL; the events stay queued for the game.
      while (SDL_PumpEvents(), !frameKnown() && !SDL_TICKS_PASSED(SDL_GetTicks(), waitUntil)) SDL_Delay(10);
    }
    k = frameKnown() ? LargestWholeMultiple(display, left + right, top + bottom) : generous;
  }
  SetWindowSizeOurselves(k * kScreenWidth, k * kScreenHeight);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  SDL_ShowWindow(window);
}

bool OurWindow(Uint32 windowId) { return window != nullptr && windowId == SDL_GetWindowID(window); }

// The window moved to another display (on Windows, possibly of another scale): unless the player
// chose its size, it takes the size that display gives it.
void RefitToNewDisplay() {
  if (fullScreen || resizedByPlayer) return;
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0) return;
  const int k = LargestWholeMultiple(display, 0, 0);
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
  const int framed = LargestWholeMultiple(display, left + right, top + bottom);
  const int chosen = std::min(k, framed);
  if (chosen * kScreenWidth != ourWidth || chosen * kScreenHeight != ourHeight) {
    SetWindowSizeOurselves(chosen * kScreenWidth, chosen * kScreenHeight);
  }
}

}  // namespace

namespace platform::sdl {

SDL_Window* Window() { return window; }
SDL_Renderer* Renderer() { return Drawer(); }
SDL_Renderer* WindowRenderer() { return renderer; }
void ForcePictureOnCpu(bool onCpu) { pictureOnCpuForced = onCpu; }
bool FullScreen() { return fullScreen; }
void SetLastError(const std::string& reason) { lastError = reason; }

PictureFit CurrentFit() {
  if (window == nullptr) return FitPicture(0, 0);
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  return FitPicture(w, h);
}

PictureFit PresentedFit() { return presentedFit; }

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

void HandleEvent(const SDL_Event& e) {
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
    case SDL_WINDOWEVENT_RESIZED:
      // A maximised window is the window manager's size, not a choice to keep.
      if (!fullScreen && !(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) &&
          (e.window.data1 != ourWidth || e.window.data2 != ourHeight)) {
        resizedByPlayer = true;
      }
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      RefitToNewDisplay();
      break;
    default:
      break;
  }
}

bool WindowClosed() { return closed; }
bool WindowStandingStill() { return !closed && (minimised || focusLost); }

}  // namespace platform::sdl

namespace platform {

bool StartWindow(bool fullScreenWanted, const char* title) {
  lastError.clear();
  closed = minimised = everFocused = focusLost = resizedByPlayer = false;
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
  const int display = DisplayUnderPointer();
  Uint32 flags = platform::sdl::TargetWindowFlags();
  // A window shows once it has its size (FitWindowToDisplay), not at 640x480 first.
  flags |= fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN;
  ourWidth = kScreenWidth;
  ourHeight = kScreenHeight;
  window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display), kScreenWidth, kScreenHeight, flags);
  if (window == nullptr) return Fail(SDL_GetError());
  const bool shownByTarget = platform::sdl::ShowsPictureItself();
  if (!shownByTarget) {
    renderer = CreateRenderer(window);
    if (renderer == nullptr) return Fail(SDL_GetError());
  }
  // Keeps the window from shrinking below the picture's 1x; a smaller full screen still works.
  SDL_SetWindowMinimumSize(window, kScreenWidth / 2, kScreenHeight / 2);

  if (shownByTarget || pictureOnCpuForced || platform::sdl::DrawPictureOnCpu()) {
    if (!CreateCpuPicture()) return Fail(std::string("no drawing picture: ") + SDL_GetError());
  } else {
    picture = CreateTarget(kScreenWidth, kScreenHeight, SDL_ScaleModeNearest);
    if (picture == nullptr) return Fail(std::string("no drawing picture: ") + SDL_GetError());
  }
  if (!fullScreen) FitWindowToDisplay(display);

  // The system's pointer shows in both modes: the game is played with the mouse alone, and in
  // full screen the player would otherwise aim every step blind until the crosshair appears.
  SDL_ShowCursor(SDL_ENABLE);
  IMG_Init(IMG_INIT_PNG);

  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  presentedFit = sdl::CurrentFit();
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
  DestroyPictures();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  renderer = nullptr;
  window = nullptr;
  IMG_Quit();
  SDL_Quit();
}

void SetDrawTargetBackBuffer() {
  // The CPU picture's renderer has no other target.
  if (renderer && !cpuDrawer) SDL_SetRenderTarget(renderer, picture);
}

void ClearDrawTarget() {
  SDL_Renderer* r = Drawer();
  if (!r) return;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
}

void Present() {
  if (cpuDrawer && !renderer) {
    SDL_RenderFlush(cpuDrawer);
    presentedFit = sdl::CurrentFit();
    sdl::ShowPicture(cpuPicture, presentedFit);
    return;
  }
  if (!renderer || !picture) return;
  if (cpuDrawer) {
    SDL_RenderFlush(cpuDrawer);
    SDL_UpdateTexture(picture, nullptr, cpuPicture->pixels, cpuPicture->pitch);
  }
  SDL_SetRenderTarget(renderer, nullptr);
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  const PictureFit fit = sdl::FitPicture(w, h);
  presentedFit = fit;
  // Black only around the picture: the picture covers the rest, and on the software renderer a
  // full clear of a 4K screen costs as much again as the picture.
  const SDL_Rect where{fit.x, fit.y, fit.width, fit.height};
  const SDL_Rect bars[] = {{0, 0, w, fit.y},
                           {0, fit.y + fit.height, w, h - fit.y - fit.height},
                           {0, fit.y, fit.x, fit.height},
                           {fit.x + fit.width, fit.y, w - fit.x - fit.width, fit.height}};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer, &bar);
  }
  SDL_Texture* shown = picture;
  if (fit.scaling == Scaling::Sharp) {
    // Every game pixel the same whole number of pixels wide first; only the last step down to the
    // fitted size is smoothed, so edges between pixels are soft and nothing is dropped.
    if (blownUpFactor != fit.factor) {
      if (blownUp) SDL_DestroyTexture(blownUp);
      blownUp = CreateTarget(kScreenWidth * fit.factor, kScreenHeight * fit.factor, SDL_ScaleModeLinear);
      blownUpFactor = blownUp ? fit.factor : 0;
    }
    if (blownUp && SDL_SetRenderTarget(renderer, blownUp) == 0) {
      SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer, picture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      shown = blownUp;
    } else {
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    }
  } else {
    SDL_SetTextureScaleMode(picture, fit.scaling == Scaling::Whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  SDL_RenderCopy(renderer, shown, nullptr, &where);
  SDL_RenderPresent(renderer);
  SetDrawTargetBackBuffer();
}

}  // namespace platform
