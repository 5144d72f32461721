// Drawing on the 640x480 back buffer: the blend mode, pictures, circles, boxes and the platform's
// own small font.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_test_font.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {

using platform::BlendMode;
using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;

BlendMode blendMode = BlendMode::None;
uint8_t blendAlpha = 255;

struct Picture {
  SDL_Texture* withAlpha = nullptr;  // the PNG as it is, transparency included
  SDL_Texture* opaque = nullptr;  // the same pixels with the alpha channel ignored
  bool translucent = false;  // some pixel is less than opaque
  // The opaque pixels as the CPU picture copies them itself; nullptr without a CPU picture.
  SDL_Surface* opaquePixels = nullptr;
  int width = 0;
  int height = 0;
};
std::vector<Picture> pictures;

// True when some pixel of an ARGB8888 surface is less than opaque.
bool HasTranslucentPixel(SDL_Surface* surface) {
  bool found = false;
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h && !found; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w && !found; ++x) found = (row[x] >> 24) != 0xFF;
  }
  SDL_UnlockSurface(surface);
  return found;
}

// Sets the renderer's colour and blending for a primitive.
bool PrepareColor(uint32_t color) {
  SDL_Renderer* r = platform::sdl::PictureRenderer();
  if (r == nullptr) return false;
  SDL_SetRenderDrawBlendMode(
      r, blendMode == BlendMode::Alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, blendAlpha);
  return true;
}

// Adds the pixels x1..x2-1, y1..y2-1, clipped to the screen, to `rects`. 64-bit so that corners far
// outside the screen cannot overflow.
void AddSpan(std::vector<SDL_Rect>& rects, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, kScreenWidth);
  y2 = std::min<int64_t>(y2, kScreenHeight);
  if (x1 >= x2 || y1 >= y2) return;
  rects.push_back({static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                   static_cast<int>(y2 - y1)});
}

// SDL's software renderer copies the rectangles of one call into a scratch array, on its stack for
// up to 7 of them and from the heap beyond: handed over 7 at a time, a pass's circles allocate
// nothing. The accelerated renderers turn every call into vertices in heap buffers whatever its
// size, so there the fewest calls allocate the least.
size_t RectsPerCall() {
  SDL_RendererInfo info;
  const bool software = SDL_GetRendererInfo(platform::sdl::PictureRenderer(), &info) == 0 &&
                        SDL_strcmp(info.name, "software") == 0;
  return software ? 7 : static_cast<size_t>(INT_MAX);
}

void FillRects(const std::vector<SDL_Rect>& rects, uint32_t color) {
  if (rects.empty()) return;
  if (blendMode == BlendMode::Alpha) {
    const SDL_Color blended{static_cast<Uint8>((color >> 16) & 0xFF),
                            static_cast<Uint8>((color >> 8) & 0xFF),
                            static_cast<Uint8>(color & 0xFF), blendAlpha};
    if (platform::sdl::BlendRectsOnCpu(rects.data(), rects.size(), blended)) return;
  }
  const size_t perCall = RectsPerCall();
  for (size_t i = 0; i < rects.size(); i += perCall) {
    const size_t n = std::min(perCall, rects.size() - i);
    SDL_RenderFillRects(platform::sdl::PictureRenderer(), rects.data() + i, static_cast<int>(n));
  }
}

// Per screen row, the circle's pixels on the right of the centre column: the circle line covers
// dx = inner..outer (and the mirror image), the disc -outer..outer. Rows of the screen only, so the
// storage never depends on the radius.
struct RowExtent {
  int64_t inner;
  int64_t outer;
  bool used;
};
RowExtent rows[kScreenHeight];

void Note(int64_t cy, int64_t dx, int64_t dy) {
  const int64_t y = cy + dy;
  if (y < 0 || y >= kScreenHeight) return;
  RowExtent& row = rows[y];
  if (!row.used) {
    row = {dx, dx, true};
  } else {
    row.inner = std::min(row.inner, dx);
    row.outer = std::max(row.outer, dx);
  }
}

// The midpoint circle: steps through one octant from (r, 0) and mirrors each point into the other
// seven. On each row the points form one run on either side of the centre, so recording the
// run's ends is the same as recording every point, and each pixel is drawn once.
void RasteriseCircle(int64_t cy, int64_t radius) {
  for (RowExtent& row : rows) row.used = false;
  int64_t x = radius;
  int64_t y = 0;
  int64_t err = 1 - radius;
  while (x >= y) {
    Note(cy, x, y);
    Note(cy, x, -y);
    Note(cy, y, x);
    Note(cy, y, -x);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

// The disc as a few tall rectangles rather than one span per row. Row extents widen toward the
// centre row and narrow after it, so, working inward from the outermost rows, each wider extent adds
// one band on either side that runs down every row up to the opposite edge. Each pixel is still
// covered once (a translucent disc blends every pixel once), but a rasteriser that shades blocks of
// several rows at a time (OpenGL's llvmpipe) no longer wastes most of each block on one-row spans.
void AddDiscBands(std::vector<SDL_Rect>& rects, int64_t cx) {
  int top = 0;
  int bottom = kScreenHeight - 1;
  while (top <= bottom && !rows[top].used) ++top;
  while (bottom >= top && !rows[bottom].used) --bottom;
  int64_t covered = -1;  // the half-width already drawn on every row from top to bottom
  while (top <= bottom) {
    const int64_t half = std::min(rows[top].outer, rows[bottom].outer);
    if (covered < 0) {
      AddSpan(rects, cx - half, top, cx + half + 1, bottom + 1);
    } else {
      AddSpan(rects, cx - half, top, cx - covered, bottom + 1);
      AddSpan(rects, cx + covered + 1, top, cx + half + 1, bottom + 1);
    }
    covered = half;
    while (top <= bottom && rows[top].outer <= half) ++top;
    while (bottom >= top && rows[bottom].outer <= half) --bottom;
  }
}

}  // namespace

namespace platform::sdl {

BlendMode CurrentBlendMode() { return blendMode; }
uint8_t CurrentAlpha() { return blendAlpha; }

void ReleasePictures() {
  for (Picture& p : pictures) {
    if (p.opaque != p.withAlpha && p.opaque) SDL_DestroyTexture(p.opaque);
    if (p.withAlpha) SDL_DestroyTexture(p.withAlpha);
    SDL_FreeSurface(p.opaquePixels);
  }
  pictures.clear();
}

}  // namespace platform::sdl

namespace platform {

void SetBlendMode(BlendMode mode, int factor) {
  blendMode = mode == BlendMode::Alpha ? BlendMode::Alpha : BlendMode::None;
  blendAlpha =
      blendMode == BlendMode::Alpha ? static_cast<uint8_t>(std::clamp(factor, 0, 255)) : 255;
}

int LoadPicture(const char* path) {
  SDL_Renderer* r = sdl::PictureRenderer();
  if (r == nullptr || path == nullptr) return -1;
  SDL_Surface* loaded = IMG_Load(sdl::DataPath(path).c_str());
  if (loaded == nullptr) return -1;
  // One known 32-bit layout, so the opaque twin is made by setting every alpha byte.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  const bool hasAlpha =
      SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || SDL_HasColorKey(loaded) == SDL_TRUE;
  SDL_FreeSurface(loaded);
  if (surface == nullptr) return -1;

  Picture p;
  p.translucent = hasAlpha && HasTranslucentPixel(surface);
  p.width = surface->w;
  p.height = surface->h;
  p.withAlpha = SDL_CreateTextureFromSurface(r, surface);
  if (p.withAlpha != nullptr && hasAlpha) {
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) row[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(surface);
    p.opaque = SDL_CreateTextureFromSurface(r, surface);
    if (p.opaque == nullptr) p.opaque = p.withAlpha;
  } else {
    p.opaque = p.withAlpha;
  }
  // Every alpha byte is opaque by now.
  if (p.withAlpha != nullptr && sdl::CpuPicture() != nullptr) {
    p.opaquePixels = surface;
  } else {
    SDL_FreeSurface(surface);
  }
  if (p.withAlpha == nullptr) return -1;
  pictures.push_back(p);
  return static_cast<int>(pictures.size()) - 1;
}

void DrawPicture(int x, int y, int picture, bool transparent) {
  SDL_Renderer* r = sdl::PictureRenderer();
  if (r == nullptr || picture < 0 || picture >= static_cast<int>(pictures.size())) return;
  const Picture& p = pictures[picture];
  // "Transparent" honours the PNG's alpha channel whatever the blend mode; otherwise the picture
  // covers its whole rectangle, translucent only through the blend factor.
  SDL_Texture* t = transparent ? p.withAlpha : p.opaque;
  // Blending an opaque pixel at full strength gives the pixel itself, so a picture with an alpha
  // channel and nothing translucent in it (the field's grid) is copied, several times faster
  // on a CPU.
  const bool blend = (transparent && p.translucent) || blendAlpha < 255;
  if (!blend && sdl::CopyOpaqueOnCpu(p.opaquePixels, x, y)) return;
  SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(t, blendAlpha);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  const SDL_Rect dst{x, y, p.width, p.height};
  SDL_RenderCopy(r, t, nullptr, &dst);
}

void DrawCircle(int cx, int cy, int radius, uint32_t color, bool filled) {
  if (radius < 0) return;
  const int64_t r = radius;
  // Wholly off the screen: nothing to draw.
  if (cx + r < 0 || cx - r >= kScreenWidth || cy + r < 0 || cy - r >= kScreenHeight) return;
  if (!PrepareColor(color)) return;

  RasteriseCircle(cy, r);
  static std::vector<SDL_Rect> rects;
  rects.clear();
  if (filled) {
    AddDiscBands(rects, cx);
    FillRects(rects, color);
    return;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const RowExtent& row = rows[y];
    if (!row.used) continue;
    if (row.inner == 0) {
      AddSpan(rects, cx - row.outer, y, cx + row.outer + 1, y + 1);
    } else {
      AddSpan(rects, cx - row.outer, y, cx - row.inner + 1, y + 1);
      AddSpan(rects, cx + row.inner, y, cx + row.outer + 1, y + 1);
    }
  }
  FillRects(rects, color);
}

void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
  if (x1 >= x2 || y1 >= y2) return;
  if (!PrepareColor(color)) return;
  static std::vector<SDL_Rect> rects;
  rects.clear();
  if (filled) {
    AddSpan(rects, x1, y1, x2, y2);
  } else {
    // Four edges that share no pixel, so a translucent frame blends its corners once too.
    const int64_t left = x1, top = y1, right = x2, bottom = y2;
    AddSpan(rects, left, top, right, top + 1);
    if (bottom - top > 1) AddSpan(rects, left, bottom - 1, right, bottom);
    if (bottom - top > 2) {
      AddSpan(rects, left, top + 1, left + 1, bottom - 1);
      if (right - left > 1) AddSpan(rects, right - 1, top + 1, right, bottom - 1);
    }
  }
  FillRects(rects, color);
}

void DrawPlainText(int x, int y, const char* text, uint32_t color) {
  if (text == nullptr || !PrepareColor(color)) return;
  // SDL's 8x8 test font takes the renderer's colour and alpha for its glyphs.
  SDLTest_DrawString(sdl::PictureRenderer(), x, y, text);
}

}  // namespace platform
