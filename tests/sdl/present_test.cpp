// The 640x480 picture put into windows of today's sizes: where it lands, how each scaling looks on
// the screen read back from the software renderer, black around it, and the mouse mapped back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/picture_fit.h"
#include "sdl_fixture.h"

namespace {

using platform::sdl::PictureFit;
using platform::sdl::Scaling;
using sdltest::Hex;
using sdltest::kH;
using sdltest::kW;
using sdltest::SdlPlatform;

// The window's own pixels after a present (the picture is the drawing renderer's target in between).
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};

Screen ReadScreen() {
  Screen s;
  SDL_Renderer* r = platform::sdl::WindowRenderer();
  SDL_Texture* target = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, nullptr);
  SDL_GetRendererOutputSize(r, &s.width, &s.height);
  s.pixels.assign(static_cast<size_t>(s.width) * s.height, 0);
  EXPECT_EQ(
      SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s.pixels.data(), s.width * 4), 0)
      << SDL_GetError();
  SDL_SetRenderTarget(r, target);
  return s;
}

// A colour of its own for every game pixel, so a dropped, doubled or shifted pixel shows.
uint32_t Pattern(int x, int y) {
  return static_cast<uint32_t>(((x * 37) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 |
                               ((x + y) * 11 & 0xFF)) |
         0x010101u;  // never black, so the bars tell apart
}

void DrawPattern() {
  platform::SetDrawTargetBackBuffer();
  platform::SetBlendMode(platform::BlendMode::None, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) platform::DrawBox(x, y, x + 1, y + 1, Pattern(x, y), true);
  }
}

void Resize(int width, int height) {
  SDL_SetWindowSize(platform::sdl::Window(), width, height);
  SDL_PumpEvents();
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(platform::sdl::Window(), &w, &h);
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
}

struct SizeCase {
  const char* name;
  int width, height;
  PictureFit expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class Presented : public SdlPlatform, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Presented, PictureLandsWhereTheRuleSaysWithBlackAround) {
  const SizeCase c = GetParam();
  Resize(c.width, c.height);
  platform::SetDrawTargetBackBuffer();
  platform::SetBlendMode(platform::BlendMode::None, 0);
  platform::DrawBox(0, 0, kW, kH, 0xFFFFFF, true);
  platform::Present();

  const PictureFit fit = platform::sdl::PresentedFit();
  EXPECT_EQ(fit.x, c.expected.x);
  EXPECT_EQ(fit.y, c.expected.y);
  EXPECT_EQ(fit.width, c.expected.width);
  EXPECT_EQ(fit.height, c.expected.height);
  EXPECT_EQ(fit.scaling, c.expected.scaling);

  const Screen s = ReadScreen();
  ASSERT_EQ(s.width, c.width);
  ASSERT_EQ(s.height, c.height);
  int wrongInside = 0;
  int wrongOutside = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const bool inside =
          x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
      const uint32_t p = s.At(x, y);
      if (inside && p != 0xFFFFFF) ++wrongInside;
      if (!inside && p != 0) ++wrongOutside;
    }
  }
  EXPECT_EQ(wrongInside, 0) << "the picture's white does not fill its rectangle";
  EXPECT_EQ(wrongOutside, 0) << "something other than black around the picture";

  // And the game's drawing goes on into its own 640x480 picture, not into the window.
  int tw = 0;
  int th = 0;
  SDL_GetRendererOutputSize(platform::sdl::PictureRenderer(), &tw, &th);
  EXPECT_EQ(tw, kW);
  EXPECT_EQ(th, kH);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Presented,
    ::testing::Values(
        SizeCase{"OneToOne", 640, 480, {0, 0, 640, 480, 1, Scaling::Whole}},
        SizeCase{"Double", 1280, 960, {0, 0, 1280, 960, 2, Scaling::Whole}},
        SizeCase{"FullHdBarsAllRound", 1920, 1080, {320, 60, 1280, 960, 2, Scaling::Whole}},
        SizeCase{"LaptopSharp", 1366, 768, {171, 0, 1024, 768, 2, Scaling::Sharp}},
        SizeCase{"TallWindowBarsAboveAndBelow", 800, 1000, {0, 200, 800, 600, 2, Scaling::Sharp}},
        SizeCase{"BelowOneSmooth", 400, 300, {0, 0, 400, 300, 1, Scaling::Smooth}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// Whole multiples: every game pixel is a k x k block of exactly its colour.
TEST_F(SdlPlatform, WholeMultipleShowsEveryGamePixelAsAnExactBlock) {
  for (const auto& [w, h, k] : {std::tuple{1280, 960, 2}, std::tuple{1920, 1440, 3}}) {
    Resize(w, h);
    DrawPattern();
    platform::Present();
    const Screen s = ReadScreen();
    int wrong = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (s.At(x, y) != (Pattern(x / k, y / k) & 0xFFFFFF)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << k << "x: device pixels not of their game pixel's colour";
  }
}

// Sharp: blown up by whole pixels first, so every game pixel keeps the same width on screen and
// nothing is dropped: a one-pixel line on every other column shows equally bright everywhere.
// Nearest-neighbour straight to 1.6x would make some lines two device pixels wide and others one;
// smoothing straight from 1x would leave no pixel crisp.
struct ColumnLight {
  double lowestLit = 1e9, highestLit = 0, brightestDark = 0;
  int exact = 0;  // device pixels of the row showing one game pixel alone
};

void DrawEveryOtherColumnLit() {
  platform::SetDrawTargetBackBuffer();
  platform::SetBlendMode(platform::BlendMode::None, 0);
  platform::DrawBox(0, 0, kW, kH, 0x000000, true);
  for (int x = 0; x < kW; x += 2) platform::DrawBox(x, 0, x + 1, kH, 0xFFFFFF, true);
}

// The light each column of the game gets on one screen row: the sum over the device columns it
// covers, weighted by how much of each it covers. Equal for every lit column, near nothing for
// the dark ones between them.
ColumnLight MeasureColumns(const Screen& s, const PictureFit& fit) {
  ColumnLight m;
  const int row = fit.y + fit.height / 2;
  const double devicePerGame = static_cast<double>(fit.width) / kW;
  for (int gx = 1; gx + 1 < kW; ++gx) {
    double light = 0;
    const double from = gx * devicePerGame;
    const double to = from + devicePerGame;
    for (int dx = static_cast<int>(from); dx < to; ++dx) {
      const double cover = std::min<double>(dx + 1, to) - std::max<double>(dx, from);
      light += cover * ((s.At(fit.x + dx, row) >> 8) & 0xFF) / 255.0;
    }
    light /= devicePerGame;
    if (gx % 2 == 0) {
      m.lowestLit = std::min(m.lowestLit, light);
      m.highestLit = std::max(m.highestLit, light);
    } else {
      m.brightestDark = std::max(m.brightestDark, light);
    }
  }
  for (int dx = 0; dx < fit.width; ++dx) {
    const uint32_t p = s.At(fit.x + dx, row);
    if (p == 0 || p == 0xFFFFFF) ++m.exact;
  }
  return m;
}

void ExpectSharp(const char* size) {
  const PictureFit fit = platform::sdl::PresentedFit();
  ASSERT_EQ(fit.scaling, Scaling::Sharp) << size;
  const ColumnLight m = MeasureColumns(ReadScreen(), fit);
  // Only the edges between game pixels are soft: the screen's pixels show one game pixel alone,
  // exactly, but for those whose smoothing reaches across an edge of the blown-up picture, about
  // one in `factor`. Smoothing from 1x, or from a smaller multiple, blurs more of them.
  const double sharpShare = 1.0 - 1.0 / fit.factor;
  EXPECT_GT(m.exact, 0.9 * sharpShare * fit.width)
      << size << ": soft across whole pixels, not just between them";
  EXPECT_GT(m.lowestLit, 0.55) << size << ": a one-pixel line all but vanished";
  EXPECT_LT(m.highestLit - m.lowestLit, 0.3)
      << size << ": lines of the same width come out unevenly bright";
  EXPECT_LT(m.brightestDark, 0.45) << size << ": the gaps between lines filled in";
}

TEST_F(SdlPlatform, SharpScalingKeepsEveryGameColumnAtTheSameWidth) {
  Resize(1366, 768);
  DrawEveryOtherColumnLit();
  platform::Present();
  ExpectSharp("1366x768");
}

// The window changes size during a run (the player drags its edge, it moves to another display):
// the picture blown up for the old size is not the one for the new.
TEST_F(SdlPlatform, SharpScalingFollowsTheWindowFromSizeToSize) {
  const struct {
    int width, height;
  } runs[][3] = {{{1366, 768}, {1600, 1200}, {1366, 768}},
                 {{1600, 1200}, {1366, 768}, {1600, 1200}}};
  for (const auto& run : runs) {
    platform::ShutDown();
    ASSERT_TRUE(platform::StartWindow(false, "Pulsewake test")) << platform::LastError();
    std::string sizes;
    for (const auto& size : run) {
      sizes += (sizes.empty() ? "" : " then ") + std::to_string(size.width) + "x" +
               std::to_string(size.height);
      Resize(size.width, size.height);
      DrawEveryOtherColumnLit();
      platform::Present();
      ExpectSharp(sizes.c_str());
    }
  }
}

// The mouse lands on the game pixel the picture shows under it, in every scaling, and beyond the
// picture it is outside 0..639 / 0..479.
struct PointCase {
  int width, height;  // the window
  int wx, wy;  // where the pointer is in it
  int gx, gy;  // the game pixel expected
};

TEST_F(SdlPlatform, MouseMapsBackThroughTheScaling) {
  const PointCase cases[] = {
      {1280, 960, 0, 0, 0, 0},
      {1280, 960, 1, 1, 0, 0},
      {1280, 960, 2, 3, 1, 1},
      {1280, 960, 1279, 959, 639, 479},
      {1920, 1080, 320, 60, 0, 0},
      {1920, 1080, 319, 59, -1, -1},
      {1920, 1080, 1599, 1019, 639, 479},
      {1920, 1080, 1600, 1020, 640, 480},
      {1366, 768, 171, 0, 0, 0},
      {1366, 768, 170, 0, -1, 0},
      {1366, 768, 1194, 767, 639, 479},
      {1366, 768, 1195, 100, 640, 62},  // (100.5 / 1.6) is row 62
  };
  for (const PointCase& c : cases) {
    Resize(c.width, c.height);
    SDL_WarpMouseInWindow(platform::sdl::Window(), c.wx, c.wy);
    ASSERT_TRUE(platform::PumpEvents());
    int gx = -9;
    int gy = -9;
    platform::GetCursorPosition(&gx, &gy);
    EXPECT_EQ(gx, c.gx) << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
    EXPECT_EQ(gy, c.gy) << c.width << "x" << c.height << " at " << c.wx << "," << c.wy;
  }
}

}  // namespace
