// The renderers: the window's, which puts the picture on the screen, and the one every drawing
// call goes to. The game draws into a 640x480 picture of its own: a target texture of the window's
// renderer, or, where the target draws on the CPU (DrawPictureOnCpu), a surface of its own drawn
// by SDL's software renderer and uploaded once a frame, or shown by the target itself with no
// renderer of the window (ShowsPictureItself).
#include <SDL.h>

#include "platform/sdl/sdl_internal.h"

namespace {

using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;

SDL_Renderer* windowRenderer = nullptr;
// The game's 640x480 picture as the window's renderer sees it. Drawn on the CPU, the picture is
// cpuPicture, drawn by cpuRenderer, and `picture` is its copy on the window's renderer; otherwise
// `picture` is the window renderer's own target.
SDL_Texture* picture = nullptr;
SDL_Surface* cpuPicture = nullptr;
SDL_Renderer* cpuRenderer = nullptr;
bool pictureOnCpuForced = false;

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

SDL_Renderer* CreateWindowRenderer(SDL_Window* w) {
  // Accelerated with the present waiting for the retrace where the machine has it; SDL's software
  // renderer otherwise (it is also what a display-less test run gets). A renderer named in
  // SDL_RENDER_DRIVER is taken as it is.
  if (SDL_Renderer* r =
          SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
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

// The window's own pixel format where the renderer has it, so that the software renderer's copies
// to the window need no conversion.
Uint32 PictureFormat() {
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_RendererInfo info;
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(platform::sdl::Window());
  if (SDL_GetRendererInfo(windowRenderer, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == windowFormat && !SDL_ISPIXELFORMAT_INDEXED(windowFormat)) {
        format = windowFormat;
      }
    }
  }
  return format;
}

SDL_Texture* CreateTexture(int width, int height, SDL_ScaleMode scaleMode,
                           SDL_TextureAccess access) {
  SDL_Texture* t = SDL_CreateTexture(windowRenderer, PictureFormat(), access, width, height);
  if (t != nullptr) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, scaleMode);
  }
  return t;
}

// The picture as a surface drawn by SDL's software renderer, and the texture it is uploaded to.
// Where OpenGL draws on the CPU behind another process (a browser's WebGL on SwiftShader), every
// translucent disc costs that process a pass over its pixels and a round trip; drawn here, the
// frame costs it one upload and one copy.
bool CreateCpuPicture() {
  cpuPicture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, PictureFormat());
  if (cpuPicture == nullptr) return false;
  cpuRenderer = SDL_CreateSoftwareRenderer(cpuPicture);
  if (windowRenderer == nullptr) return cpuRenderer != nullptr;  // the target shows the surface
  picture =
      CreateTexture(kScreenWidth, kScreenHeight, SDL_ScaleModeNearest, SDL_TEXTUREACCESS_STREAMING);
  return cpuRenderer != nullptr && picture != nullptr;
}

}  // namespace

namespace platform::sdl {

SDL_Renderer* PictureRenderer() { return cpuRenderer ? cpuRenderer : windowRenderer; }
SDL_Renderer* WindowRenderer() { return windowRenderer; }
SDL_Texture* PictureTexture() { return picture; }
SDL_Surface* CpuPicture() { return cpuPicture; }
void ForcePictureOnCpu(bool onCpu) { pictureOnCpuForced = onCpu; }

SDL_Texture* CreateTarget(int width, int height, SDL_ScaleMode scaleMode) {
  return CreateTexture(width, height, scaleMode, SDL_TEXTUREACCESS_TARGET);
}

bool CreateRenderers(SDL_Window* w, std::string* error) {
  if (ShowsPictureItself()) {
    if (CreateCpuPicture()) return true;
    *error = std::string("no drawing picture: ") + SDL_GetError();
    return false;
  }
  windowRenderer = CreateWindowRenderer(w);
  if (windowRenderer == nullptr) {
    *error = SDL_GetError();
    return false;
  }
  bool made = false;
  if (pictureOnCpuForced || DrawPictureOnCpu()) {
    made = CreateCpuPicture();
  } else {
    picture = CreateTarget(kScreenWidth, kScreenHeight, SDL_ScaleModeNearest);
    made = picture != nullptr;
  }
  if (!made) *error = std::string("no drawing picture: ") + SDL_GetError();
  return made;
}

void DestroyRenderers() {
  if (picture) SDL_DestroyTexture(picture);
  if (cpuRenderer) SDL_DestroyRenderer(cpuRenderer);
  if (cpuPicture) SDL_FreeSurface(cpuPicture);
  if (windowRenderer) SDL_DestroyRenderer(windowRenderer);
  picture = nullptr;
  cpuRenderer = nullptr;
  cpuPicture = nullptr;
  windowRenderer = nullptr;
}

}  // namespace platform::sdl
