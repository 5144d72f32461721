// The CPU picture's own drawing against SDL's: the blend, bit for bit, for every channel value
// under every colour and opacity on both 32-bit layouts it takes; the opaque copy at every kind of
// clipping.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace {

using platform::sdl::BlendFillRect;

struct Surfaces {
  SDL_Surface* ours = nullptr;
  SDL_Surface* sdls = nullptr;
  ~Surfaces() {
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdls);
  }
};

// Row c of the colour table, so that across 256 rows each channel takes every value and the
// three channels differ.
SDL_Color RowColor(int row, uint8_t alpha) {
  return {static_cast<Uint8>(row), static_cast<Uint8>(255 - row), static_cast<Uint8>(row * 7 + 3),
          alpha};
}

// 256x256 pixels: column x holds x in every channel and x ^ the row in the alpha byte, so each row
// meets every destination value in every channel.
void FillDestinations(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (uint32_t x = 0; x < static_cast<uint32_t>(s->w); ++x) {
      row[x] = ((x ^ static_cast<uint32_t>(y)) << 24) | (x << 16) | ((255 - x) << 8) | x;
    }
  }
}

void SdlBlend(SDL_Surface* s, const SDL_Rect& rect, SDL_Color c) {
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  ASSERT_NE(r, nullptr) << SDL_GetError();
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(r, &rect);
  SDL_RenderFlush(r);
  SDL_DestroyRenderer(r);
}

// The first pixel that differs, or -1.
long FirstDifference(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    const auto* ra =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
    const auto* rb =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
    for (int x = 0; x < a->w; ++x) {
      if (ra[x] != rb[x]) return static_cast<long>(y) * a->w + x;
    }
  }
  return -1;
}

class CpuBlend : public ::testing::TestWithParam<Uint32> {
 protected:
  void SetUp() override {
    s_.ours = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, GetParam());
    s_.sdls = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, GetParam());
    ASSERT_NE(s_.ours, nullptr);
    ASSERT_NE(s_.sdls, nullptr);
    ASSERT_TRUE(platform::sdl::CanBlendOnCpu(s_.ours));
  }
  Surfaces s_;
};

TEST_P(CpuBlend, EveryChannelValueUnderEveryColourAndOpacityMatchesSdl) {
  for (int alpha = 0; alpha < 256; ++alpha) {
    FillDestinations(s_.ours);
    FillDestinations(s_.sdls);
    for (int row = 0; row < 256; ++row) {
      const SDL_Rect line{0, row, 256, 1};
      const SDL_Color c = RowColor(row, static_cast<uint8_t>(alpha));
      BlendFillRect(s_.ours, line, c);
      SdlBlend(s_.sdls, line, c);
    }
    const long at = FirstDifference(s_.ours, s_.sdls);
    ASSERT_EQ(at, -1) << "opacity " << alpha << ", pixel " << at % 256 << "," << at / 256;
  }
}

TEST_P(CpuBlend, RectanglesAreClippedAndOverlapsBlendTwice) {
  FillDestinations(s_.ours);
  FillDestinations(s_.sdls);
  const SDL_Color green{0, 255, 0, 150};
  // Off every edge, wholly outside, and two overlapping.
  for (const SDL_Rect r :
       {SDL_Rect{-20, -10, 50, 40}, SDL_Rect{240, 250, 100, 100}, SDL_Rect{300, 10, 10, 10},
        SDL_Rect{10, 300, 10, 10}, SDL_Rect{100, 100, 60, 60}, SDL_Rect{130, 130, 60, 60}}) {
    BlendFillRect(s_.ours, r, green);
    SdlBlend(s_.sdls, r, green);
  }
  const long at = FirstDifference(s_.ours, s_.sdls);
  EXPECT_EQ(at, -1) << "pixel " << at % 256 << "," << at / 256;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CpuBlend,
                         ::testing::Values(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888),
                         [](const ::testing::TestParamInfo<Uint32>& info) {
                           return info.param == SDL_PIXELFORMAT_ARGB8888 ? "Argb8888" : "Xrgb8888";
                         });

// SDL's own copy of an opaque picture (no blending) against the CPU picture's, placed inside, off
// each edge and corner, wholly outside, and larger than the target on every side.
TEST(CpuCopy, OpaquePictureMatchesSdlsCopyWhereverItIsClipped) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 90, 70, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(big, nullptr);
  uint32_t seed = 12345;
  for (SDL_Surface* s : {picture, big}) {
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x)
        row[x] = 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8);
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  }
  struct Place {
    const SDL_Surface* what;
    int x, y;
  };
  const Place places[] = {{picture, 10, 12}, {picture, -7, 20}, {picture, 50, 20},
                          {picture, 20, -9}, {picture, 20, 40}, {picture, -25, -15},
                          {picture, 55, 45}, {picture, -30, 5}, {picture, 64, 5},
                          {picture, 5, 48},  {big, -13, -11}};
  for (const Place& at : places) {
    Surfaces s;
    s.ours = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    s.sdls = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s.ours, nullptr);
    ASSERT_NE(s.sdls, nullptr);
    FillDestinations(s.ours);
    FillDestinations(s.sdls);
    platform::sdl::CopyOpaque(s.ours, at.what, at.x, at.y);
    SDL_Rect to{at.x, at.y, at.what->w, at.what->h};
    ASSERT_EQ(SDL_BlitSurface(const_cast<SDL_Surface*>(at.what), nullptr, s.sdls, &to), 0);
    const long diff = FirstDifference(s.ours, s.sdls);
    EXPECT_EQ(diff, -1) << at.what->w << "x" << at.what->h << " at " << at.x << "," << at.y
                        << ": pixel " << diff % 64 << "," << diff / 64;
  }
  SDL_FreeSurface(picture);
  SDL_FreeSurface(big);
}

}  // namespace
