/*
 * Checks command-line counts and turns one scene pass into a PNG, drawing through the platform's
 * renderer, so the game must already be started.
 */
#include "scene_shot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "scenes/scene_controller.h"

namespace scene_shot {

bool ReadCount(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // Empty text leaves end at text, and "12x" stops at x; the range is tested before the cast can
  // narrow.
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

bool SaveNextPass(const char* tool, const char* path) {
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  DispatchScene();
  constexpr int kW = platform::sdl::kScreenWidth, kH = platform::sdl::kScreenHeight;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  // The chain stops at the first failure, so a null surface is never dereferenced.
  const bool saved =
      shot &&
      SDL_RenderReadPixels(platform::sdl::PictureRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                           shot->pixels, shot->pitch) == 0 &&
      IMG_SavePNG(shot, path) == 0;
  if (!saved) std::fprintf(stderr, "%s: %s: %s\n", tool, path, SDL_GetError());
  // Null is accepted here, after a failed creation.
  SDL_FreeSurface(shot);
  return saved;
}

}  // namespace scene_shot
