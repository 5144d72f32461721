// Primitives, blending, pictures and the small font, read back from the software renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "sdl_fixture.h"

namespace {

using platform::BlendMode;
using sdltest::Blend;
using sdltest::Frame;
using sdltest::Hex;
using sdltest::kH;
using sdltest::kW;
using sdltest::Near;
using sdltest::ReadFrame;
using sdltest::SdlPlatform;

// Each test paints this colour before it draws through the platform calls, then reads the frame
// back and takes a pixel still equal to it as untouched. That reading needs drawing colours whose
// blended result differs from the background, so a new case must not draw in this colour, or at so
// low an opacity that the result rounds back to it.
constexpr uint32_t kBackground = 0x0A141E;  // (10, 20, 30): any blend shows in every channel

// --- Circles ------------------------------------------------------------------------------------

struct CircleCase {
  const char* name;
  int cx, cy, radius;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// case type. Without it a failure would print the case as raw bytes instead of its name.
void PrintTo(const CircleCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a GoogleTest test class, so only the parameter interface is mixed in.
// TestWithParam would bring in a second Test base.
class Circle : public SdlPlatform, public ::testing::WithParamInterface<CircleCase> {};

// Four times the squared distance, so the half-pixel bounds stay in integers.
long long Dist4(int dx, int dy) { return 4LL * (1LL * dx * dx + 1LL * dy * dy); }

// Draws the same circle twice, as a translucent disc and as an opaque outline, each on a fresh
// background, and compares the two frames pixel by pixel. The disc must hold one single value, and
// the outline must lie inside it and on its rim.
TEST_P(Circle, TranslucentDiscBlendsEachPixelOnceAndItsOutlineIsOpaqueOnItsEdge) {
  const CircleCase c = GetParam();
  const uint32_t fill = 0x00FF00;
  const uint32_t line = 0xFF0000;
  const int alpha = 70;

  FillBackground(kBackground);
  platform::SetBlendMode(BlendMode::Alpha, alpha);
  platform::DrawCircle(c.cx, c.cy, c.radius, fill, true);
  // The outline below is compared with pure red, so the opacity of 70 must be gone before it is
  // drawn.
  platform::SetBlendMode(BlendMode::None, 0);
  const Frame disc = ReadFrame();

  FillBackground(kBackground);
  platform::DrawCircle(c.cx, c.cy, c.radius, line, false);
  const Frame outline = ReadFrame();

  // Green at 70 over a background green of 20 gives about 84, since (255 * 70 + 20 * 185) / 255 is
  // 84.5. A second blend of the same pixel would give about 131, which the checks below would
  // catch.
  const uint32_t blended = Blend(fill, kBackground, alpha);
  // Between the two bounds a pixel may fall either way, which leaves the rasteriser its choice of
  // rounding. For radius 7 the bounds are 225 and 169: the pixel at offset (7, 2) has 4 * 53 =
  // 212, so it may be drawn or not, while (7, 3) with 232 must stay background.
  const long long outer4 = (2LL * c.radius + 1) * (2LL * c.radius + 1);  // (r + 1/2)^2, times 4
  const long long inner4 = (2LL * c.radius - 1) * (2LL * c.radius - 1);  // (r - 1/2)^2, times 4
  // Marks the outline's pixels with 1 and all others with 0, so that the neighbour count further
  // down can simply add the entries.
  std::vector<char> inLine(static_cast<size_t>(kW) * kH, 0);
  int discPixels = 0;
  uint32_t firstValue = 0;

  for (int y = 0; y < kH; ++y) {
    // First and last covered column of this row; both stay -1 when the disc does not reach the
    // row.
    int left = -1;
    int right = -1;
    for (int x = 0; x < kW; ++x) {
      const int dx = x - c.cx;
      const int dy = y - c.cy;
      const long long d4 = Dist4(dx, dy);
      const uint32_t d = disc.At(x, y);
      const uint32_t l = outline.At(x, y);
      const bool covered = d != kBackground;
      if (covered) {
        // One value for the whole disc: a pixel blended twice would be greener than the rest.
        if (discPixels++ == 0) {
          firstValue = d;
          // Only the first pixel is held against the computed blend, with room for rounding. The
          // others must equal that first one exactly, so a difference of a single step within the
          // disc still fails.
          EXPECT_TRUE(Near(d, blended)) << Hex(d) << " vs " << Hex(blended);
        }
        ASSERT_EQ(d, firstValue) << "pixel (" << x << ", " << y << ") blended differently";
        ASSERT_LE(d4, outer4) << "disc pixel (" << x << ", " << y << ") beyond the radius";
        if (left < 0) left = x;
        right = x;
      } else if (c.radius > 0) {
        // Radius 0 is left out because its inner bound would be the square of -1 and mean nothing;
        // the pixel count after the loop covers that case.
        ASSERT_GT(d4, inner4) << "hole in the disc at (" << x << ", " << y << ")";
      }
      if (l != kBackground) {
        ASSERT_EQ(l, line) << "outline not opaque at (" << x << ", " << y << ")";
        ASSERT_TRUE(covered) << "outline pixel (" << x << ", " << y << ") outside the disc";
        const double off = std::fabs(std::sqrt(static_cast<double>(d4) / 4) - c.radius);
        // For radius 2 the offset (1, 2) lies at 2.24 and passes, while (2, 2) lies at 2.83 and
        // would fail.
        ASSERT_LE(off, 0.5) << "outline pixel (" << x << ", " << y << ") off the radius";
        inLine[static_cast<size_t>(y) * kW + x] = 1;
      }
    }
    // The disc's edge is the outline: each row's end pixels (unless cut by the screen) are on it.
    if (left > 0) {
      // A row starting at column 0 may have been cut by the screen, so its first pixel need not be
      // on the rim. The test for more than 0 also skips rows without any disc pixel, where left is
      // still -1.
      EXPECT_EQ(outline.At(left, y), line) << "row " << y << " left end";
    }
    if (right >= 0 && right < kW - 1) {
      EXPECT_EQ(outline.At(right, y), line) << "row " << y << " right end";
    }
  }

  if (c.radius == 0) {
    EXPECT_EQ(discPixels, 1) << "radius 0 is the centre pixel";
  }
  // Even the clipped cases reach the screen, so an empty frame means that nothing was drawn.
  // Without this check the loop could pass on a blank disc and outline at radius 0.
  EXPECT_GT(discPixels, 0);

  // A closed line: each of its pixels touches at least two others (the circle is wholly on screen).
  const bool whole =
      c.cx - c.radius >= 0 && c.cx + c.radius < kW && c.cy - c.radius >= 0 && c.cy + c.radius < kH;
  // Clipped circles are left out because the line's ends at the screen border may have a single
  // neighbour, and radius 0 because its one pixel has none.
  if (whole && c.radius >= 2) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (!inLine[static_cast<size_t>(y) * kW + x]) continue;
        int neighbours = 0;
        for (int ny = y - 1; ny <= y + 1; ++ny) {
          for (int nx = x - 1; nx <= x + 1; ++nx) {
            // Diagonal contact counts, since a thin circle steps diagonally. The pixel itself is
            // skipped, and the bounds keep the index within the array.
            if ((nx != x || ny != y) && nx >= 0 && nx < kW && ny >= 0 && ny < kH) {
              neighbours += inLine[static_cast<size_t>(ny) * kW + nx];
            }
          }
        }
        ASSERT_GE(neighbours, 2) << "outline broken at (" << x << ", " << y << ")";
      }
    }
  }
}

// The clipped cases have their centre on a corner or off the screen and still show a part: centre
// row -10 with radius 25 reaches row 15, and centre column 700 with radius 90 starts at column
// 610.
INSTANTIATE_TEST_SUITE_P(
    Radii, Circle,
    ::testing::Values(CircleCase{"Zero", 100, 100, 0}, CircleCase{"One", 100, 100, 1},
                      CircleCase{"Two", 50, 60, 2}, CircleCase{"Seven", 200, 100, 7},
                      CircleCase{"Twenty", 320, 240, 20}, CircleCase{"CountdownSize", 320, 240, 88},
                      CircleCase{"Large", 320, 240, 230}, CircleCase{"ClippedTopLeft", 0, 0, 40},
                      CircleCase{"ClippedBottomRight", 639, 479, 30},
                      CircleCase{"CentreAboveScreen", 320, -10, 25},
                      CircleCase{"MostlyOffRight", 700, 240, 90}),
    [](const ::testing::TestParamInfo<CircleCase>& info) { return info.param.name; });

// The farthest corner is 400 pixels from the centre (320 and 240 as the legs), well within the
// radius of 2000. The line must therefore leave the background untouched, which is why the disc
// can follow without a new fill.
TEST_F(SdlPlatform, CircleLargerThanTheScreenCoversItAndItsLineIsOffScreen) {
  FillBackground(kBackground);
  platform::DrawCircle(320, 240, 2000, 0xFF0000, false);
  Frame f = ReadFrame();
  EXPECT_EQ(std::count_if(f.pixels.begin(), f.pixels.end(),
                          [](uint32_t p) { return (p & 0xFFFFFF) != kBackground; }),
            0);
  platform::DrawCircle(320, 240, 2000, 0x00FF00, true);
  f = ReadFrame();
  EXPECT_EQ(std::count_if(f.pixels.begin(), f.pixels.end(),
                          [](uint32_t p) { return (p & 0xFFFFFF) != 0x00FF00; }),
            0);
}

// A negative radius squares to the same value as a positive one, so drawing code that looked only
// at the square would take -1 for 1.
TEST_F(SdlPlatform, NegativeRadiusDrawsNothing) {
  FillBackground(kBackground);
  for (bool filled : {true, false}) {
    platform::DrawCircle(320, 240, -1, 0xFFFFFF, filled);
    platform::DrawCircle(320, 240, -50, 0xFFFFFF, filled);
  }
  const Frame f = ReadFrame();
  EXPECT_EQ(std::count_if(f.pixels.begin(), f.pixels.end(),
                          [](uint32_t p) { return (p & 0xFFFFFF) != kBackground; }),
            0);
}

// --- Boxes ---------------------------------------------------------------------------------------

struct BoxCase {
  const char* name;
  int x1, y1, x2, y2;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class Box : public SdlPlatform, public ::testing::WithParamInterface<BoxCase> {};

// The box is half-open: 10, 20 to 30, 25 covers columns 10 to 29 and rows 20 to 24. With equal or
// reversed corners no pixel satisfies the condition, so nothing may be drawn and the corners must
// not be swapped.
TEST_P(Box, FilledBoxCoversX1ToX2MinusOneClippedToTheScreen) {
  const BoxCase b = GetParam();
  FillBackground(kBackground);
  platform::DrawBox(b.x1, b.y1, b.x2, b.y2, 0xFFFFFF, true);
  const Frame f = ReadFrame();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2;
      ASSERT_EQ(f.At(x, y), inside ? 0xFFFFFFu : kBackground) << "(" << x << ", " << y << ")";
    }
  }
}

TEST_P(Box, TranslucentFrameBlendsEachEdgePixelOnceAndLeavesTheInside) {
  const BoxCase b = GetParam();
  FillBackground(kBackground);
  platform::SetBlendMode(BlendMode::Alpha, 100);
  platform::DrawBox(b.x1, b.y1, b.x2, b.y2, 0xFFFFFF, false);
  const Frame f = ReadFrame();
  const uint32_t blended = Blend(0xFFFFFF, kBackground, 100);
  int edgePixels = 0;
  uint32_t firstEdge = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2;
      // Edges belong to the box as given, not to its visible part. For -5, -5 to 3, 2 only column
      // 2 and row 1 are edges on the screen, so pixel (0, 0) must stay background although it is
      // the visible corner.
      const bool edge = inside && (x == b.x1 || x == b.x2 - 1 || y == b.y1 || y == b.y2 - 1);
      if (edge) {
        ASSERT_TRUE(Near(f.At(x, y), blended)) << "(" << x << ", " << y << ") " << Hex(f.At(x, y));
        // Corners too: an edge drawn over another would blend its corner twice.
        if (edgePixels++ == 0) firstEdge = f.At(x, y);
        ASSERT_EQ(f.At(x, y), firstEdge) << "(" << x << ", " << y << ")";
      } else {
        ASSERT_EQ(f.At(x, y), kBackground) << "(" << x << ", " << y << ")";
      }
    }
  }
}

// OneRow has its top and bottom edge on the same pixels, and OnePixel all four edges on one, so
// these would show an edge blended twice.
INSTANTIATE_TEST_SUITE_P(
    Corners, Box,
    ::testing::Values(BoxCase{"Ordinary", 10, 20, 30, 25}, BoxCase{"OnePixel", 5, 5, 6, 6},
                      BoxCase{"OneRow", 40, 7, 90, 8}, BoxCase{"TwoRows", 40, 7, 90, 9},
                      BoxCase{"Empty", 10, 10, 10, 20}, BoxCase{"Reversed", 20, 10, 10, 20},
                      BoxCase{"OffTopLeft", -5, -5, 3, 2},
                      BoxCase{"OffBottomRight", 630, 470, 700, 500},
                      BoxCase{"WholeScreen", 0, 0, 640, 480},
                      BoxCase{"FarOutside", -100000, -100000, -50, -50}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// --- Blend mode ------------------------------------------------------------------------------------

struct BlendCase {
  const char* name;
  BlendMode mode;
  // The value handed to SetBlendMode, which may lie outside 0 to 255.
  int factor;
  int effectiveAlpha;  // what reaches the screen
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendFactor : public SdlPlatform, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendFactor, PrimitivesDrawAtTheClampedFactorOrOpaque) {
  const BlendCase c = GetParam();
  FillBackground(kBackground);
  // Whatever was set before must not leak into the mode under test.
  platform::SetBlendMode(BlendMode::Alpha, 33);
  platform::SetBlendMode(c.mode, c.factor);
  platform::DrawBox(100, 100, 110, 110, 0xFFFFFF, true);
  platform::DrawCircle(200, 200, 5, 0xFFFFFF, true);
  const Frame f = ReadFrame();
  const uint32_t want = Blend(0xFFFFFF, kBackground, c.effectiveAlpha);
  EXPECT_TRUE(Near(f.At(105, 105), want)) << Hex(f.At(105, 105)) << " vs " << Hex(want);
  EXPECT_TRUE(Near(f.At(200, 200), want)) << Hex(f.At(200, 200)) << " vs " << Hex(want);
  // At the two ends there is nothing to round, so the result must be exactly the drawing colour or
  // the background.
  if (c.effectiveAlpha == 255) {
    EXPECT_EQ(f.At(105, 105), 0xFFFFFFu);
  }
  if (c.effectiveAlpha == 0) {
    EXPECT_EQ(f.At(105, 105), kBackground);
  }
}

// Cut to a byte instead of clamped, 400 would become 144 and -20 would become 236, both far from
// the wanted 255 and 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendFactor,
    ::testing::Values(BlendCase{"NoneIsOpaque", BlendMode::None, 0, 255},
                      BlendCase{"NoneIgnoresFactor", BlendMode::None, 70, 255},
                      BlendCase{"Alpha70", BlendMode::Alpha, 70, 70},
                      BlendCase{"Alpha255", BlendMode::Alpha, 255, 255},
                      BlendCase{"AlphaAbove255Clamps", BlendMode::Alpha, 400, 255},
                      BlendCase{"AlphaBelow0Clamps", BlendMode::Alpha, -20, 0}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

// --- Pictures ------------------------------------------------------------------------------------

// A 3x1 PNG: opaque red, fully transparent blue, half-transparent white.
constexpr uint32_t kOpaqueRed = 0xFFFF0000;
// The colour under the zero alpha tells the two ways of drawing apart: it stays hidden when alpha
// is honoured and shows as full blue when it is ignored.
constexpr uint32_t kClearBlue = 0x000000FF;
constexpr uint32_t kHalfWhite = 0x80FFFFFF;

class Picture : public SdlPlatform {
 protected:
  void SetUp() override {
    SdlPlatform::SetUp();
    dir_ = sdltest::MakeTempDir();
    path_ = dir_ + "/three.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    // The surface has a single row, so the pixels can be indexed without regard to the pitch.
    auto* px = static_cast<uint32_t*>(s->pixels);
    px[0] = kOpaqueRed;
    px[1] = kClearBlue;
    px[2] = kHalfWhite;
    ASSERT_EQ(IMG_SavePNG(s, path_.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
  }
  void TearDown() override {
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
    SdlPlatform::TearDown();
  }
  std::string dir_;
  std::string path_;
};

struct PictureCase {
  const char* name;
  BlendMode mode;
  int factor;
  bool transparent;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureDraw : public Picture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureDraw, AlphaChannelIsHonouredOnlyWhenTransparentAndTheFactorApplies) {
  const PictureCase c = GetParam();
  const int picture = platform::LoadPicture(path_.c_str());
  ASSERT_GE(picture, 0);
  FillBackground(kBackground);
  platform::SetBlendMode(c.mode, c.factor);
  platform::DrawPicture(50, 60, picture, c.transparent);
  platform::SetBlendMode(BlendMode::None, 0);
  const Frame f = ReadFrame();

  // In mode None the case's factor of 0 must have no effect, so the expectation uses full opacity.
  const int factor = c.mode == BlendMode::Alpha ? c.factor : 255;
  for (int i = 0; i < 3; ++i) {
    const uint32_t src = i == 0 ? kOpaqueRed : i == 1 ? kClearBlue : kHalfWhite;
    const int own = c.transparent ? static_cast<int>(src >> 24) : 255;
    // The picture's own alpha and the factor multiply. Half white at factor 100 gives 128 * 100 /
    // 255 = 50, so each channel moves about a fifth of the way to white.
    const uint32_t want = Blend(src & 0xFFFFFF, kBackground, own * factor / 255);
    EXPECT_TRUE(Near(f.At(50 + i, 60), want, 2))
        << "pixel " << i << ": " << Hex(f.At(50 + i, 60)) << " vs " << Hex(want);
  }
  // Placed by its top-left corner and nowhere else.
  for (auto [x, y] : {std::pair{49, 60}, {53, 60}, {50, 59}, {50, 61}}) {
    EXPECT_EQ(f.At(x, y), kBackground) << "(" << x << ", " << y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PictureDraw,
    ::testing::Values(PictureCase{"OpaqueModeTransparentPicture", BlendMode::None, 0, true},
                      PictureCase{"OpaqueModeIgnoringAlpha", BlendMode::None, 0, false},
                      PictureCase{"FadedTransparentPicture", BlendMode::Alpha, 100, true},
                      PictureCase{"FadedIgnoringAlpha", BlendMode::Alpha, 100, false},
                      PictureCase{"InvisibleAtZero", BlendMode::Alpha, 0, true}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST_F(Picture, MissingPictureIsMinusOneAndBadHandlesDrawNothing) {
  EXPECT_EQ(platform::LoadPicture((dir_ + "/absent.png").c_str()), -1);
  EXPECT_EQ(platform::LoadPicture(__FILE__), -1) << "not an image";
  FillBackground(kBackground);
  // Both loads above must have failed, so 0 is as unknown a handle here as 7.
  for (int handle : {-1, 0, 7}) platform::DrawPicture(0, 0, handle, true);
  const Frame f = ReadFrame();
  EXPECT_EQ(f.At(0, 0), kBackground);
}

// --- The platform's own small font ------------------------------------------------------------

TEST_F(SdlPlatform, PlainTextDrawsItsColourInsideItsCellsOnly) {
  FillBackground(kBackground);
  platform::DrawPlainText(16, 24, "Please wait...", 0xFFFFFF);
  const Frame f = ReadFrame();
  // Fourteen characters in cells 8 pixels wide: the text may light columns 16 to 127 and rows 24
  // to 31.
  const int width = 8 * 14;
  int lit = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = f.At(x, y);
      if (p == kBackground) continue;
      ASSERT_EQ(p, 0xFFFFFFu) << "(" << x << ", " << y << ")";
      ASSERT_TRUE(x >= 16 && x < 16 + width && y >= 24 && y < 32) << "(" << x << ", " << y << ")";
      ++lit;
    }
  }
  // The loop above would also pass on an empty frame, so a minimum of lit pixels is asked for.
  EXPECT_GT(lit, 40);

  FillBackground(kBackground);
  platform::SetBlendMode(BlendMode::Alpha, 70);
  // One character fills one cell, so the loops below need to look only at columns 16 to 23 and
  // rows 24 to 31. Where its strokes cross, a pixel blended twice would come out too green.
  platform::DrawPlainText(16, 24, "#", 0x00FF00);
  const Frame faded = ReadFrame();
  const uint32_t want = Blend(0x00FF00, kBackground, 70);
  int fadedLit = 0;
  for (int y = 24; y < 32; ++y) {
    for (int x = 16; x < 24; ++x) {
      if (faded.At(x, y) == kBackground) continue;
      ++fadedLit;
      ASSERT_TRUE(Near(faded.At(x, y), want)) << Hex(faded.At(x, y)) << " vs " << Hex(want);
    }
  }
  EXPECT_GT(fadedLit, 0);
}

}  // namespace
