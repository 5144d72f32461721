// Drawing straight into the CPU picture, where SDL's software renderer is slow in the page's wasm:
//
// Translucent rectangles. SDL blends each pixel's four channels one at a time with a division by
// 255 each; in wasm, which has no SIMD here, that was the larger half of a mission's pass. This is
// the same arithmetic, bit for bit, on all four channels at once in one 64-bit word, the division
// by 255 turned into adds and shifts (about three times faster in wasm than SDL's loop).
//
// Opaque pictures (the field's grid, a whole screen each pass). SDL copies them a row at a time with
// memcpy, which the wasm C library hands to JavaScript for anything over 512 bytes: a call out of
// the module for every row, which made the grid alone cost WebKit half a millisecond a pass.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A row of opaque pixels, eight at a time in 64-bit words. Setting the alpha bytes, opaque already,
// also keeps the compiler from turning the loop back into a memcpy call.
void CopyRowOpaque(uint32_t* out, const uint32_t* in, int count) {
  constexpr uint64_t kOpaquePair = 0xFF000000FF000000ull;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t words[4];
    std::memcpy(words, in + i, sizeof words);
    for (uint64_t& w : words) w |= kOpaquePair;
    std::memcpy(out + i, words, sizeof words);
  }
  for (; i < count; ++i) out[i] = in[i] | 0xFF000000u;
}

uint32_t MultiplyBy255ths(uint32_t value, uint32_t a) { return value * a / 255; }

// The CPU picture, locked, once what the renderer has queued (which lies underneath) is drawn;
// nullptr where there is none of the layout `accepts` takes.
SDL_Surface* OpenCpuPicture(bool (*accepts)(const SDL_Surface*)) {
  SDL_Surface* surface = platform::sdl::CpuPicture();
  SDL_Renderer* renderer = platform::sdl::PictureRenderer();
  if (!accepts(surface) || renderer == nullptr || SDL_RenderFlush(renderer) != 0) return nullptr;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return nullptr;
  return surface;
}

void CloseCpuPicture(SDL_Surface* surface) {
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

bool IsArgb8888(const SDL_Surface* surface) {
  return surface != nullptr && surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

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

void CopyOpaque(SDL_Surface* target, const SDL_Surface* picture, int x, int y) {
  if (!IsArgb8888(target) || !IsArgb8888(picture)) return;
  const SDL_Rect placed{x, y, picture->w, picture->h};
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&placed, &target->clip_rect, &clipped)) return;
  const auto* from = static_cast<const uint8_t*>(picture->pixels) +
                     static_cast<ptrdiff_t>(clipped.y - y) * picture->pitch + (clipped.x - x) * 4;
  auto* to = static_cast<uint8_t*>(target->pixels) +
             static_cast<ptrdiff_t>(clipped.y) * target->pitch + clipped.x * 4;
  for (int row = 0; row < clipped.h; ++row, from += picture->pitch, to += target->pitch) {
    CopyRowOpaque(reinterpret_cast<uint32_t*>(to), reinterpret_cast<const uint32_t*>(from),
                  clipped.w);
  }
}

bool BlendRectsOnCpu(const SDL_Rect* rects, size_t count, SDL_Color color) {
  SDL_Surface* surface = OpenCpuPicture(CanBlendOnCpu);
  if (surface == nullptr) return false;
  for (size_t i = 0; i < count; ++i) BlendFillRect(surface, rects[i], color);
  CloseCpuPicture(surface);
  return true;
}

bool CopyOpaqueOnCpu(const SDL_Surface* picture, int x, int y) {
  if (!IsArgb8888(picture)) return false;
  SDL_Surface* surface = OpenCpuPicture(IsArgb8888);
  if (surface == nullptr) return false;
  CopyOpaque(surface, picture, x, y);
  CloseCpuPicture(surface);
  return true;
}

}  // namespace platform::sdl
