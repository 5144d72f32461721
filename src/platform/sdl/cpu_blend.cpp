// Translucent rectangles blended straight into the CPU picture. SDL's software renderer blends
// each pixel's four channels one at a time with a division by 255 each; in the page's wasm, which
// has no SIMD, that was the larger half of a mission's pass. This is the same arithmetic, bit for
// bit, done on all four channels at once in one 64-bit word, the division by 255 turned into adds
// and shifts (about three times faster in wasm than SDL's loop).
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/sdl/sdl_internal.h"

namespace {

// The four channels of a 32-bit pixel, each in a 16-bit lane of its own.
uint64_t SpreadChannels(uint32_t pixel) {
  return (pixel & 0x00FF00FFull) | (static_cast<uint64_t>(pixel & 0xFF00FF00u) << 24);
}

uint32_t GatherChannels(uint64_t lanes) {
  return static_cast<uint32_t>((lanes & 0x00FF00FFull) | ((lanes >> 24) & 0xFF00FF00ull));
}

// floor(t / 255) in each 16-bit lane, every lane at most 255 * 255: (t + 1 + (t >> 8)) >> 8 is
// exact over that range, and the sum stays below 65536, so nothing carries into the next lane.
uint64_t DivideLanesBy255(uint64_t t) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  return ((t + 0x0001000100010001ull + ((t >> 8) & kLow)) >> 8) & kLow;
}

// SDL's blend of one pixel: every channel becomes dst * (255 - a) / 255 + premultiplied, floors
// taken separately, as its DRAW_MUL does. `premultiplied` holds the colour's channels times a / 255
// and a itself in the alpha byte; no lane can pass 255.
uint32_t BlendPixel(uint32_t dst, uint32_t inverse, uint32_t premultiplied) {
  return GatherChannels(DivideLanesBy255(SpreadChannels(dst) * inverse)) + premultiplied;
}

uint32_t MultiplyBy255ths(uint32_t value, uint32_t a) { return value * a / 255; }

}  // namespace

namespace platform::sdl {

bool CanBlendOnCpu(const SDL_Surface* surface) {
  if (surface == nullptr || surface->format == nullptr) return false;
  const uint32_t format = surface->format->format;
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

void BlendFillRect(SDL_Surface* surface, const SDL_Rect& rect, SDL_Color color) {
  SDL_Rect clipped;
  if (!CanBlendOnCpu(surface) || !SDL_IntersectRect(&rect, &surface->clip_rect, &clipped)) return;
  const uint32_t a = color.a;
  const uint32_t inverse = 255 - a;
  const uint32_t premultiplied = (a << 24) | (MultiplyBy255ths(color.r, a) << 16) |
                                 (MultiplyBy255ths(color.g, a) << 8) | MultiplyBy255ths(color.b, a);
  // SDL writes RGB888's unused top byte as 0.
  const uint32_t keep = surface->format->format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : ~0u;
  auto* rowStart = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(clipped.y) * surface->pitch + clipped.x * 4;
  for (int y = 0; y < clipped.h; ++y, rowStart += surface->pitch) {
    auto* pixel = reinterpret_cast<uint32_t*>(rowStart);
    for (int x = 0; x < clipped.w; ++x)
      pixel[x] = BlendPixel(pixel[x], inverse, premultiplied) & keep;
  }
}

bool BlendRectsOnCpu(const SDL_Rect* rects, size_t count, SDL_Color color) {
  SDL_Surface* surface = CpuPicture();
  SDL_Renderer* renderer = PictureRenderer();
  if (!CanBlendOnCpu(surface) || renderer == nullptr) return false;
  // What the renderer has queued lies underneath.
  if (SDL_RenderFlush(renderer) != 0) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  for (size_t i = 0; i < count; ++i) BlendFillRect(surface, rects[i], color);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

}  // namespace platform::sdl
