#include "platform/sdl/picture_fit.h"

#include <cmath>
#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr int kWidth = platform::kPictureWidth;
constexpr int kHeight = platform::kPictureHeight;
constexpr int kWholeMultipleMinPercent = 85;

int ToDevice(int units, double pixelRatio) {
  if (!(pixelRatio > 0)) pixelRatio = 1.0;
  return static_cast<int>(std::lround(static_cast<double>(units) * pixelRatio));
}

// Far outside any screen, far from overflow.
int ToGamePixel(double v) {
  constexpr double kLimit = 1000000;
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);
  if (v > kLimit) return static_cast<int>(kLimit);
  return static_cast<int>(std::floor(v));
}

}  // namespace

namespace platform::sdl {

PictureFit FitPicture(int spaceWidth, int spaceHeight, double pixelRatio) {
  const int width = ToDevice(spaceWidth, pixelRatio);
  const int height = ToDevice(spaceHeight, pixelRatio);
  PictureFit fit;
  if (width <= 0 || height <= 0) return fit;

  // The largest 4:3 area that fits, and which side of the space limits it.
  const bool heightLimits = static_cast<int64_t>(width) * 3 >= static_cast<int64_t>(height) * 4;
  const int fittedWidth =
      heightLimits ? static_cast<int>(static_cast<int64_t>(height) * 4 / 3) : width;
  const int fittedHeight =
      heightLimits ? height : static_cast<int>(static_cast<int64_t>(width) * 3 / 4);
  const int limitingSide = heightLimits ? height : width;

  const int whole = width / kWidth < height / kHeight ? width / kWidth : height / kHeight;
  const int wholeSide = whole * (heightLimits ? kHeight : kWidth);
  if (whole >= 1 && static_cast<int64_t>(wholeSide) * 100 >=
                        static_cast<int64_t>(limitingSide) * kWholeMultipleMinPercent) {
    fit.width = whole * kWidth;
    fit.height = whole * kHeight;
    fit.factor = whole;
    fit.scaling = Scaling::Whole;
  } else {
    fit.width = fittedWidth;
    fit.height = fittedHeight;
    fit.factor = whole >= 1 ? whole + 1 : 1;
    fit.scaling = whole >= 1 ? Scaling::Sharp : Scaling::Smooth;
  }
  fit.x = (width - fit.width) / 2;
  fit.y = (height - fit.height) / 2;
  return fit;
}

void DevicePointToGame(const PictureFit& fit, double deviceX, double deviceY, int* x, int* y) {
  const double w = fit.width > 0 ? fit.width : kWidth;
  const double h = fit.height > 0 ? fit.height : kHeight;
  // A device pixel's centre decides which game pixel it shows, as the nearest-neighbour scaling
  // does; floor keeps points left of or above the picture negative.
  *x = ToGamePixel((std::floor(deviceX) + 0.5 - fit.x) * kWidth / w);
  *y = ToGamePixel((std::floor(deviceY) + 0.5 - fit.y) * kHeight / h);
}

}  // namespace platform::sdl
