// Where the game's 640x480 picture goes in the space it is given (a window, a screen, a page), and
// how it is scaled there. One rule for every target: the desktop window and full screen, the page's
// canvas. Pure arithmetic, no SDL, so the whole rule is checked by a table of cases.
//
//   Whole:  a whole multiple `factor` of 640x480, every game pixel a factor x factor block. Taken
//           whenever that multiple fills at least 85 % of the space's limiting side.
//   Sharp:  the largest 4:3 area that fits, at least 1x but not a whole multiple: drawn
//           nearest-neighbour at `factor` (the multiple just above), then smoothed down, so every
//           game pixel has the same width and only the edges between pixels are soft.
//   Smooth: below 1x, smoothed down from 640x480 (`factor` 1).
// The rectangle is centred; the rest of the space is black.
#pragma once

#include "platform/platform.h"

namespace platform::sdl {

enum class Scaling { Whole, Sharp, Smooth };

struct PictureFit {
  int x = 0;  // device pixels from the space's top-left corner
  int y = 0;
  int width = kPictureWidth;
  int height = kPictureHeight;
  int factor = 1;
  Scaling scaling = Scaling::Whole;
};

// The space is spaceWidth x spaceHeight in its own units (window points, CSS pixels) with
// pixelRatio device pixels to each unit; the result is in device pixels. A space with no area
// (a minimised window) gets the 1x picture at the origin.
PictureFit FitPicture(int spaceWidth, int spaceHeight, double pixelRatio = 1.0);

// A point of the space, in device pixels, as a pixel of the 640x480 drawing area: exact for every
// device pixel (the one the picture shows there), and outside 0..639 / 0..479 beyond the picture.
void DevicePointToGame(const PictureFit& fit, double deviceX, double deviceY, int* x, int* y);

}  // namespace platform::sdl
