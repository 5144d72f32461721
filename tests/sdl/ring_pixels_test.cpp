// The front end's ring on the real software renderer: its disc tints what lies below at exactly
// 70/255, and its outline covers it in the pure line colour.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "scenes/ring.h"
#include "sdl_fixture.h"

namespace {

using sdltest::Channel;
using sdltest::Frame;
using sdltest::Hex;
using sdltest::kH;
using sdltest::kW;
using sdltest::ReadFrame;

// The software renderer premultiplies the colour and scales what is below, each with a truncating
// division by 255: src * a / 255 + dst * (255 - a) / 255, per channel.
uint32_t SoftwareBlend(uint32_t src, uint32_t dst, int alpha) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int v = Channel(src, shift) * alpha / 255 + Channel(dst, shift) * (255 - alpha) / 255;
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

class RingPixels : public sdltest::SdlPlatform {
 protected:
  void SetUp() override {
    sdltest::SdlPlatform::SetUp();
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(platform::sdl::PictureRenderer(), &info), 0) << SDL_GetError();
    // Other renderers round the blend differently; these values are the software renderer's.
    if (std::strcmp(info.name, "software") != 0) GTEST_SKIP() << "renderer is " << info.name;
  }

  static Ring MakeRing(int x, int y, int radius, int lineColor, int fillColor) {
    Ring ring;
    SetRingX(ring, x);
    SetRingY(ring, y);
    SetRingRadius(ring, radius);
    SetRingLineColor(ring, lineColor);
    SetRingGrowth(ring, 5);
    SetRingFillColor(ring, fillColor);
    return ring;
  }

  // Compares a frame with a ring drawn over `below` pixel by pixel: outside the ring nothing
  // changed, inside every pixel is tinted once, and near the radius each pixel is either tinted or
  // pure line colour. Returns how many line-coloured pixels the band holds.
  static int CheckRing(const Frame& below, const Frame& ring, int cx, int cy, int r,
                       uint32_t lineColor, uint32_t fillColor) {
    int linePixels = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        const uint32_t under = below.At(x, y);
        const uint32_t got = ring.At(x, y);
        const uint32_t tinted = SoftwareBlend(fillColor, under, 70);
        if (d > r + 1) {
          EXPECT_EQ(got, under) << "(" << x << ", " << y << ") outside the ring changed";
        } else if (d < r - 1) {
          EXPECT_EQ(got, tinted) << "(" << x << ", " << y << ") over " << Hex(under);
        } else if (got == lineColor) {
          ++linePixels;
        } else {
          EXPECT_TRUE(got == tinted || got == under)
              << "(" << x << ", " << y << ") on the edge is " << Hex(got);
        }
        if (::testing::Test::HasFailure()) return linePixels;
      }
    }
    // The line passes through the points at the radius on the axes, where they are on screen.
    const int axis[4][2] = {{cx + r, cy}, {cx - r, cy}, {cx, cy + r}, {cx, cy - r}};
    for (const auto& p : axis) {
      if (p[0] >= 0 && p[0] < kW && p[1] >= 0 && p[1] < kH) {
        EXPECT_EQ(ring.At(p[0], p[1]), lineColor) << "(" << p[0] << ", " << p[1] << ")";
      }
    }
    return linePixels;
  }
};

TEST_F(RingPixels, OverAFlatColourTheDiscTintsAtSeventyAndTheOutlineIsPure) {
  constexpr uint32_t kBelow = 0x0A141E;  // (10, 20, 30): every channel shows the blend
  FillBackground(kBelow);
  const Frame below = ReadFrame();

  Ring ring = MakeRing(320, 240, 60, 0xFF0000, 0x00FF00);
  DrawRing(ring);
  const Frame drawn = ReadFrame();

  // The measured software value, (7, 84, 21), pins the rounding itself.
  EXPECT_EQ(drawn.At(320, 240), 0x075415u) << Hex(drawn.At(320, 240));
  const int line = CheckRing(below, drawn, 320, 240, 60, 0xFF0000, 0x00FF00);
  // A one-pixel circle of radius 60 has roughly 2 * pi * 60 pixels.
  EXPECT_GT(line, 300);
  EXPECT_LT(line, 460);
  EXPECT_EQ(GetRingRadius(ring), 65);
}

TEST_F(RingPixels, TheNextDrawingAfterARingIsOpaque) {
  FillBackground(0x000000);
  platform::SetBlendMode(platform::BlendMode::Alpha, 200);
  Ring ring = MakeRing(100, 100, 10, 0x00FF00, 0x00FF00);
  DrawRing(ring);
  platform::DrawBox(400, 300, 410, 310, 0x123456, true);
  const Frame f = ReadFrame();
  EXPECT_EQ(f.At(405, 305), 0x123456u);
}

TEST_F(RingPixels, OverTheGridTheTitleRingTintsEveryPixelBelowIt) {
  const std::string grid = std::string(PULSEWAKE_SOURCE_DIR) + "/data/img/grid.png";
  const int picture = platform::LoadPicture(grid.c_str());
  if (picture < 0) GTEST_SKIP() << "no " << grid;

  FillBackground(0x000000);
  platform::DrawPicture(0, 0, picture, true);
  const Frame below = ReadFrame();

  // The title's colours, jumped to a grid point near a corner and grown a while.
  Ring ring = MakeRing(160, 80, 120, 0x00FF00, 0x00AA00);
  DrawRing(ring);
  const Frame drawn = ReadFrame();
  EXPECT_GT(CheckRing(below, drawn, 160, 80, 120, 0x00FF00, 0x00AA00), 500);
}

}  // namespace
