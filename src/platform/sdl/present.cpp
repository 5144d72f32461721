// The frame's clear and present. Present() puts the game's 640x480 picture into the window's
// drawable area by the one fitting rule (picture_fit.h), black around it.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/picture_fit.h"
#include "platform/sdl/sdl_internal.h"

namespace {

using platform::sdl::kScreenHeight;
using platform::sdl::kScreenWidth;
using platform::sdl::PictureFit;
using platform::sdl::Scaling;

// For the sharp scaling, the picture blown up nearest-neighbour to the whole multiple just above
// the fitted size.
SDL_Texture* blownUp = nullptr;
int blownUpFactor = 0;
PictureFit presentedFit;

}  // namespace

namespace platform::sdl {

PictureFit PresentedFit() { return presentedFit; }

void ResetPresenting() { presentedFit = CurrentFit(); }

void ReleasePresenting() {
  if (blownUp) SDL_DestroyTexture(blownUp);
  blownUp = nullptr;
  blownUpFactor = 0;
}

}  // namespace platform::sdl

namespace platform {

void SetDrawTargetBackBuffer() {
  // The CPU picture's renderer has no other target.
  SDL_Renderer* windowRenderer = sdl::WindowRenderer();
  if (windowRenderer && sdl::PictureRenderer() == windowRenderer) {
    SDL_SetRenderTarget(windowRenderer, sdl::PictureTexture());
  }
}

void ClearDrawTarget() {
  SDL_Renderer* r = sdl::PictureRenderer();
  if (!r) return;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
}

void Present() {
  if (sdl::CpuPicture() != nullptr && sdl::WindowRenderer() == nullptr) {
    SDL_RenderFlush(sdl::PictureRenderer());
    presentedFit = sdl::CurrentFit();
    sdl::ShowPicture(sdl::CpuPicture());
    return;
  }
  SDL_Renderer* renderer = sdl::WindowRenderer();
  SDL_Texture* picture = sdl::PictureTexture();
  if (!renderer || !picture) return;
  if (sdl::PictureRenderer() != renderer) {
    SDL_Surface* cpuPicture = sdl::CpuPicture();
    SDL_RenderFlush(sdl::PictureRenderer());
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
      blownUp = sdl::CreateTarget(kScreenWidth * fit.factor, kScreenHeight * fit.factor,
                                  SDL_ScaleModeLinear);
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
    SDL_SetTextureScaleMode(
        picture, fit.scaling == Scaling::Whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  SDL_RenderCopy(renderer, shown, nullptr, &where);
  SDL_RenderPresent(renderer);
  SetDrawTargetBackBuffer();
}

}  // namespace platform
