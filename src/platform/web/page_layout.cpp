// The page's play area as the game's window: the page hands over the area's size in CSS pixels and
// its device pixel ratio (on load, on resize, when the ratio changes), and the canvas becomes the
// picture's rectangle by the one fitting rule: its backing store in device pixels, its CSS size that
// over the ratio, so the browser neither stretches nor blurs it. The SDL window follows, so the SDL
// layer draws at that size and maps the pointer (CSS pixels) back through it.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/sdl/picture_fit.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/web/page_contract.h"
#include "platform/web/present.h"

namespace {

constexpr const char* kCanvas = "#canvas";
platform::sdl::PictureFit lastFit;

}  // namespace

// Returns the factor of the fit (0 for an area with nothing to show), for the page's own checks.
int pulsewake_layout(double cssWidth, double cssHeight, double pixelRatio) {
  if (!(pixelRatio > 0) || !std::isfinite(pixelRatio)) pixelRatio = 1.0;
  if (!(cssWidth >= 1) || !(cssHeight >= 1)) return 0;  // hidden or collapsed: keep what is there
  lastFit = platform::sdl::FitPicture(static_cast<int>(cssWidth), static_cast<int>(cssHeight),
                                      pixelRatio);
  // The window first: SDL sets the canvas' backing store to the window's size.
  if (SDL_Window* window = platform::sdl::Window()) {
    SDL_SetWindowSize(window, lastFit.width, lastFit.height);
  }
  emscripten_set_canvas_element_size(kCanvas, lastFit.width, lastFit.height);
  emscripten_set_element_css_size(kCanvas, lastFit.width / pixelRatio, lastFit.height / pixelRatio);
  // Placed on whole device pixels (centring by layout could land it on a half one and blur it).
  EM_ASM(
      {
        var style = Module.canvas.style;
        style.left = $0 + 'px';
        style.top = $1 + 'px';
      },
      lastFit.x / pixelRatio, lastFit.y / pixelRatio);
  // The resize cleared the canvas: the picture goes back on it even while the game stands still.
  platform::sdl::ShowPictureAgain();
  return lastFit.factor;
}
