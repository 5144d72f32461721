// Translucent rectangles blended straight into the CPU picture. SDL's software renderer blends
// each pixel's four channels one at a time with a division by 255 each; in the page's wasm, which
// has no SIMD, that was the larger half of a mission's pass. This is the same arithmetic, bit for
// bit, done two channels at a time with the division by 255 turned into adds and shifts.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/sdl/sdl_internal.h"

namespace {

// floor(t / 255) for each 16-bit lane of t (bits 0-15 and 16-31), every lane at most 255 * 255:
// (t + 1 + (t >> 8)) >> 8 is exact over that range, and the sum stays below 65536, so nothing
// carries into the next lane.
uint32_t DivideLanesBy255(uint32_t t) {
  return ((t + 0x00010001u + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// SDL's blend of one pixel: every channel becomes dst * (255 - a) / 255 + premultiplied, floors
// taken separately, as its DRAW_MUL does. `premultiplied` holds the colour's channels times a / 255
// and a itself in the alpha byte.
uint32_t BlendPixel(uint32_t dst, uint32_t inverse, uint32_t premultiplied) {
  const uint32_t redBlue = DivideLanesBy255((dst & 0x00FF00FFu) * inverse);
  const uint32_t alphaGreen = DivideLanesBy255(((dst >> 8) & 0x00FF00FFu) * inverse);
  return (redBlue | (alphaGreen << 8)) + premultiplied;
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
    // Neighbouring pixels are often the same colour: the last result is reused for a repeat.
    uint32_t lastIn = pixel[0];
    uint32_t lastOut = BlendPixel(lastIn, inverse, premultiplied) & keep;
    for (int x = 0; x < clipped.w; ++x) {
      const uint32_t in = pixel[x];
      if (in != lastIn) {
        lastIn = in;
        lastOut = BlendPixel(in, inverse, premultiplied) & keep;
      }
      pixel[x] = lastOut;
    }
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
