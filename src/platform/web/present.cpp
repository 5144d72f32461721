// The page shows the game's picture on a 2D canvas: each pass the 640x480 picture drawn on the CPU
// goes into an ImageData, onto a 640x480 canvas of its own, and from there onto the game's canvas
// by the fitting rule: nearest-neighbour for a whole multiple, nearest to the multiple above and
// then smoothed down for the sharp size, smoothed below 1x. Without a GPU this costs the browser
// far less than WebGL, whose context in software is slowest exactly at the sharp sizes and on a
// busy machine. SDL's WebGL renderer is still used when SDL_RENDER_DRIVER names one.
//
// Every canvas asks for a CPU bitmap (willReadFrequently: nothing is read back). WebKitGTK without
// a GPU otherwise draws canvases through GL in software, where even an unchanged picture copied
// each pass halves its frame rate; Chromium without a GPU draws on the CPU anyway, and with one
// it only uploads the finished picture.
//
// The pass draws and converts the picture; the canvas takes it at the page's next frame callback
// (ShowPendingPicture, first thing the loop does). A changed canvas makes the browser repaint the
// page, which without a GPU costs most of a frame: with the game's drawing in a frame of its own,
// the repaint's frame carries only the copy, as a page that does nothing but that copy does. At
// 30 passes on a 60 Hz page the picture is on screen one frame (17 ms) after its pass.
#include "platform/web/present.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sdl/picture_fit.h"
#include "platform/sdl/sdl_internal.h"

namespace {

using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;

std::vector<uint32_t> rgba;  // the picture in ImageData's byte order, opaque
bool converted = false;  // rgba holds a picture
bool pending = false;  // rgba holds a picture the canvas has not taken yet
bool reported = false;

// ARGB8888 pixels as ImageData's R, G, B, A bytes, opaque: eight at a time in 64-bit words, twice
// as fast in wasm as a pixel at a time. `count` is a multiple of 8.
void SwapRedAndBlue(uint32_t* out, const uint32_t* in, int count) {
  for (int i = 0; i < count; i += 8) {
    uint64_t words[4];
    std::memcpy(words, in + i, sizeof words);
    for (uint64_t& p : words) {
      p = 0xFF000000FF000000ull | (p & 0x0000FF000000FF00ull) |
          ((p >> 16) & 0x000000FF000000FFull) | ((p & 0x000000FF000000FFull) << 16);
    }
    std::memcpy(out + i, words, sizeof words);
  }
}
static_assert(kScreenWidth % 8 == 0, "a row is whole groups of eight pixels");

}  // namespace

// Returns 0 where the canvas gives no 2D context. The picture is pictureWidth x pictureHeight.
EM_JS(int, pulsewake_show_picture, (const void* pixels, int pictureWidth, int pictureHeight, int x,
                                    int y, int width, int height, int factor, int scaling), {
  var canvas = Module.canvas;
  var s = Module.pulsewakeShown;
  if (!s) {
    var cpu = { alpha: false, willReadFrequently: true };  // see the top of this file
    var context = canvas.getContext('2d', cpu);
    if (!context) return 0;
    var source = document.createElement('canvas');
    source.width = pictureWidth;
    source.height = pictureHeight;
    s = Module.pulsewakeShown = {
      context: context, source: source, sourceContext: source.getContext('2d', cpu),
      image: null, blownUp: null, blownUpContext: null, factor: 0
    };
  }
  // The ImageData reads the picture where it lies in the module's memory, with no copy between;
  // made again should the memory grow (its old buffer then reads as empty) or the picture move.
  if (!s.image || s.image.data.buffer !== HEAPU8.buffer || s.image.data.byteOffset !== pixels) {
    var bytes = pictureWidth * pictureHeight * 4;
    s.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, bytes), pictureWidth,
                            pictureHeight);
  }
  s.sourceContext.putImageData(s.image, 0, 0);
  var shown = s.source;
  if (scaling === 1) {
    // Sharp: every game pixel the same whole number of pixels wide first, then one smoothed step.
    if (s.factor !== factor) {
      s.blownUp = document.createElement('canvas');
      s.blownUp.width = pictureWidth * factor;
      s.blownUp.height = pictureHeight * factor;
      s.blownUpContext = s.blownUp.getContext('2d', { alpha: false, willReadFrequently: true });
      s.factor = factor;
    }
    s.blownUpContext.imageSmoothingEnabled = false;
    s.blownUpContext.drawImage(s.source, 0, 0, pictureWidth * factor, pictureHeight * factor);
    shown = s.blownUp;
  }
  var c = s.context;
  // A resized canvas resets its context's settings.
  c.imageSmoothingEnabled = scaling !== 0;
  // 'low' is a plain bilinear; 'medium' and 'high' take a mipmap from a step down of 1.4 on, which
  // is the picture smoothed straight from 640x480, the sharp step lost.
  c.imageSmoothingQuality = 'low';
  if (x > 0 || y > 0 || width < canvas.width || height < canvas.height) {
    c.fillStyle = '#000';
    c.fillRect(0, 0, canvas.width, canvas.height);
  }
  c.drawImage(shown, x, y, width, height);
  return 1;
});

namespace platform::sdl {

bool ShowsPictureItself() { return SDL_getenv("SDL_RENDER_DRIVER") == nullptr; }

void ShowPicture(SDL_Surface* picture) {
  if (picture == nullptr || picture->w != kScreenWidth || picture->h != kScreenHeight ||
      picture->format->BytesPerPixel != 4) {
    return;
  }
  rgba.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  // ImageData's bytes are R, G, B, A; alpha is forced opaque, as the picture is shown. The
  // picture is ARGB8888 here (no window renderer to prefer another): one pass swaps red and blue.
  if (picture->format->format == SDL_PIXELFORMAT_ARGB8888) {
    for (int row = 0; row < kScreenHeight; ++row) {
      const auto* in =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->pixels) +
                                            static_cast<ptrdiff_t>(row) * picture->pitch);
      SwapRedAndBlue(rgba.data() + static_cast<size_t>(row) * kScreenWidth, in, kScreenWidth);
    }
  } else {
    SDL_ConvertPixels(kScreenWidth, kScreenHeight, picture->format->format, picture->pixels,
                      picture->pitch, SDL_PIXELFORMAT_ABGR8888, rgba.data(), kScreenWidth * 4);
    for (uint32_t& p : rgba) p |= 0xFF000000u;
  }
  converted = true;
  pending = true;
}

void ShowPendingPicture() {
  if (!pending) return;
  pending = false;
  // The canvas as it is now: the page may have resized it since the pass.
  const PictureFit fit = CurrentFit();
  const int scaling = fit.scaling == Scaling::Whole ? 0 : fit.scaling == Scaling::Sharp ? 1 : 2;
  if (!pulsewake_show_picture(rgba.data(), kScreenWidth, kScreenHeight, fit.x, fit.y, fit.width,
                              fit.height, fit.factor, scaling) &&
      !reported) {
    reported = true;
    SDL_Log("the canvas gives no 2D context: nothing can be shown");
  }
}

void ShowPictureAgain() { pending = converted; }

}  // namespace platform::sdl
