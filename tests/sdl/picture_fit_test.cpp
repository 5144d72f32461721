// The one scaling rule: which rectangle, factor and mode a space gets, and how its points map back.
#include <gtest/gtest.h>

#include "platform/sdl/picture_fit.h"

namespace {

using platform::sdl::DevicePointToGame;
using platform::sdl::FitPicture;
using platform::sdl::PictureFit;
using platform::sdl::Scaling;

// The space is given in window units and `ratio` turns it into device pixels, while the expected
// rectangle is already in device pixels. For 1280x1024 at 1.25 the space is 1600x1280, so a
// 1600x1200 picture sits at y = (1280 - 1200) / 2 = 40.
struct FitCase {
  const char* what;
  int width, height;
  double ratio;
  int x, y, w, h, factor;
  Scaling scaling;
};

// Sharp rows expect the scale rounded up as the factor: 1024 / 640 = 1.6 gives 2, and 1600 / 640 =
// 2.5 gives 3. The 564 and 565 rows straddle the 85 % limit, since 0.85 * 564 = 479.4 is within
// 480 but 0.85 * 565 = 480.25 is not.
const FitCase kCases[] = {
    {"the drawing area itself", 640, 480, 1.0, 0, 0, 640, 480, 1, Scaling::Whole},
    {"1080p full screen", 1920, 1080, 1.0, 320, 60, 1280, 960, 2, Scaling::Whole},
    {"1366x768 laptop", 1366, 768, 1.0, 171, 0, 1024, 768, 2, Scaling::Sharp},
    {"1440p", 2560, 1440, 1.0, 320, 0, 1920, 1440, 3, Scaling::Whole},
    {"4K", 3840, 2160, 1.0, 640, 120, 2560, 1920, 4, Scaling::Whole},
    {"1024x768 screen", 1024, 768, 1.0, 0, 0, 1024, 768, 2, Scaling::Sharp},
    {"1x fills 85 % of the limiting side", 800, 564, 1.0, 80, 42, 640, 480, 1, Scaling::Whole},
    {"1x short of 85 %", 800, 565, 1.0, 23, 0, 753, 565, 2, Scaling::Sharp},
    {"a tall window: 1x fills its width", 640, 900, 1.0, 0, 210, 640, 480, 1, Scaling::Whole},
    {"4K at 150 % as CSS pixels", 2560, 1440, 1.5, 640, 120, 2560, 1920, 4, Scaling::Whole},
    {"1280x1024 at 125 %", 1280, 1024, 1.25, 0, 40, 1600, 1200, 3, Scaling::Sharp},
    {"phone portrait, 390x844 at 3", 390, 844, 3.0, 0, 827, 1170, 877, 2, Scaling::Sharp},
    {"phone landscape, 844x390 at 3", 844, 390, 3.0, 486, 0, 1560, 1170, 3, Scaling::Sharp},
    {"below 1x", 320, 240, 1.0, 0, 0, 320, 240, 1, Scaling::Smooth},
    {"below 1x, wide", 500, 300, 1.0, 50, 0, 400, 300, 1, Scaling::Smooth},
    {"no area (minimised)", 0, 0, 1.0, 0, 0, 640, 480, 1, Scaling::Whole},
    {"no pixel ratio", 640, 480, 0.0, 0, 0, 640, 480, 1, Scaling::Whole},
};

TEST(PictureFit, TableOfSpaces) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const PictureFit fit = FitPicture(c.width, c.height, c.ratio);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.w);
    EXPECT_EQ(fit.height, c.h);
    EXPECT_EQ(fit.factor, c.factor);
    EXPECT_EQ(fit.scaling, c.scaling);
    // Rows without an area or ratio expect the plain 640x480 rectangle, which need not fit the
    // space, so they skip these checks.
    if (c.width > 0 && c.ratio > 0) {
      // Always 4:3 to the pixel, and inside the space.
      EXPECT_LE(fit.width * 3 - fit.height * 4, 3);
      // One pixel of height shifts this difference by 4 and one of width by 3, so the bounds leave
      // room for rounding only: 753x565 gives 2259 - 2260 = -1.
      EXPECT_GE(fit.width * 3 - fit.height * 4, -4);
      EXPECT_GE(fit.x, 0);
      EXPECT_GE(fit.y, 0);
    }
  }
}

// At 1x and above, every game pixel's centre, shown on the device, maps back to that game pixel;
// the device pixels just outside the picture map outside the drawing area.
TEST(PictureFit, PointsMapBackToThePixelShown) {
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const PictureFit fit = FitPicture(c.width, c.height, c.ratio);
    if (fit.scaling == Scaling::Smooth)
      continue;  // a device pixel there covers several game pixels
    for (int g = 0; g < 640; ++g) {
      const double device = fit.x + (g + 0.5) * fit.width / 640.0;
      int x = 0, y = 0;
      DevicePointToGame(fit, device, fit.y, &x, &y);
      // ASSERT leaves the whole test at the first mismatch, so one bad scale does not report
      // hundreds of points.
      ASSERT_EQ(x, g);
      ASSERT_EQ(y, 0);
    }
    for (int g = 0; g < 480; ++g) {
      const double device = fit.y + (g + 0.5) * fit.height / 480.0;
      int x = 0, y = 0;
      DevicePointToGame(fit, fit.x, device, &x, &y);
      ASSERT_EQ(y, g);
    }
    int x = 0, y = 0;
    // One device pixel outside must come out negative. At 2x it lies at -0.5, which truncation
    // towards zero would turn into game pixel 0.
    DevicePointToGame(fit, fit.x - 1, fit.y - 1, &x, &y);
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);
    // The right and bottom edges are exclusive: x + width is already the first column outside.
    DevicePointToGame(fit, fit.x + fit.width, fit.y + fit.height, &x, &y);
    EXPECT_GE(x, 640);
    EXPECT_GE(y, 480);
  }
}

TEST(PictureFit, WholeMultipleBlocksAreUniform) {
  const PictureFit fit = FitPicture(1920, 1080);
  int x = 0, y = 0;
  DevicePointToGame(fit, 320, 60, &x, &y);
  EXPECT_EQ(x, 0);
  DevicePointToGame(fit, 321, 61, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  DevicePointToGame(fit, 322, 62, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  // The last device pixel still belongs to the last game pixel: (1599 - 320) / 2 = 639.5 and (1019
  // - 60) / 2 = 479.5, both rounded down.
  DevicePointToGame(fit, 1599, 1019, &x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
}

TEST(PictureFit, FarPointsStayFarFromOverflow) {
  const PictureFit fit = FitPicture(640, 480);
  int x = 0, y = 0;
  // Converting a double beyond int's range is undefined in C++, so the result has to be limited
  // first; the sign survives, keeping the point outside the picture.
  DevicePointToGame(fit, 1e300, -1e300, &x, &y);
  EXPECT_EQ(x, 1000000);
  EXPECT_EQ(y, -1000000);
}

}  // namespace
