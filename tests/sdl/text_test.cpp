// Fonts through the platform: registration, faces sized in pixels, solid text from the cache.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

#include "sdl_fixture.h"

namespace {

using platform::BlendMode;
using sdltest::Frame;
using sdltest::kH;
using sdltest::kW;
using sdltest::ReadFrame;
using sdltest::SdlPlatform;

constexpr uint32_t kBackground = 0x0A141E;

// The game's own face when the data is there; otherwise any outline font a Debian machine has.
std::string FontPath() {
  for (std::string path : {std::string(PULSEWAKE_SOURCE_DIR) + "/data/smart_font.otf",
                           std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}) {
    if (std::ifstream(path).good()) return path;
  }
  return "";
}

// Where a drawing left anything but the background.
struct Ink {
  int pixels = 0;
  int left = kW, right = -1, top = kH, bottom = -1;
  bool onlyColour = true;  // every inked pixel is exactly the text's colour
};

Ink InkOf(const Frame& f, uint32_t colour) {
  Ink ink;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = f.At(x, y);
      if (p == kBackground) continue;
      ++ink.pixels;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      if (p != colour) ink.onlyColour = false;
    }
  }
  return ink;
}

class Font : public SdlPlatform {
 protected:
  void SetUp() override {
    SdlPlatform::SetUp();
    path_ = FontPath();
    if (path_.empty())
      GTEST_SKIP() << "no font file: neither data/smart_font.otf nor fonts-dejavu-core";
    ASSERT_GT(platform::RegisterFontFile(path_.c_str()), 0);
  }
  std::string path_;
};

TEST_F(SdlPlatform, UnusableFontFilesRegisterNoFaceAndNoFontIsMadeWithout) {
  EXPECT_EQ(platform::CreateFontFace(25), -1) << "nothing registered yet";
  EXPECT_EQ(platform::RegisterFontFile("data/no_such_font.otf"), 0);
  EXPECT_EQ(platform::RegisterFontFile(__FILE__), 0) << "a text file is no font";
  EXPECT_EQ(platform::CreateFontFace(25), -1);
  for (int font : {-1, 0, 5}) {
    EXPECT_EQ(platform::FontTextWidth("abc", 3, font), -1) << font;
    platform::DrawFontText(0, 0, "abc", 0xFFFFFF, font);  // quietly nothing
  }
}

TEST_F(Font, FaceSizesAreInvalidBelowOne) {
  EXPECT_EQ(platform::CreateFontFace(0), -1);
  EXPECT_EQ(platform::CreateFontFace(-3), -1);
  EXPECT_GE(platform::CreateFontFace(15), 0);
}

class FontSize : public Font, public ::testing::WithParamInterface<int> {};

TEST_P(FontSize, SolidTextFitsItsPixelHeightAndItsMeasuredWidth) {
  const int size = GetParam();
  const int font = platform::CreateFontFace(size);
  ASSERT_GE(font, 0);
  const char* text = "Pulsewake 0123";
  const int width = platform::FontTextWidth(text, static_cast<int>(std::strlen(text)), font);
  ASSERT_GT(width, 0);
  EXPECT_EQ(platform::FontTextWidth(text, static_cast<int>(std::strlen(text)), font), width);

  FillBackground(kBackground);
  platform::DrawFontText(20, 100, text, 0xFFFFFF, font);
  const Ink ink = InkOf(ReadFrame(), 0xFFFFFF);
  ASSERT_GT(ink.pixels, 0);
  EXPECT_TRUE(ink.onlyColour) << "plain text has no anti-aliased edge";
  EXPECT_GE(ink.left, 20);
  EXPECT_LT(ink.right, 20 + width);
  EXPECT_GT(ink.right - ink.left, width / 2) << "the measured width belongs to the drawn text";
  EXPECT_GE(ink.top, 100);
  EXPECT_LT(ink.bottom, 100 + size) << "a font " << size << " pixels high";
  EXPECT_GE(ink.bottom - ink.top + 1, size / 2) << "the glyphs fill most of their height";
}

INSTANTIATE_TEST_SUITE_P(GameSizes, FontSize, ::testing::Values(15, 25, 50));

TEST_F(Font, WidthsMeasureThePrefixAskedFor) {
  const int font = platform::CreateFontFace(25);
  ASSERT_GE(font, 0);
  const int whole = platform::FontTextWidth("Pulsewake", 9, font);
  EXPECT_EQ(platform::FontTextWidth("Pulsewake", 4, font),
            platform::FontTextWidth("Puls", 4, font));
  EXPECT_LT(platform::FontTextWidth("Pulsewake", 4, font), whole);
  EXPECT_EQ(platform::FontTextWidth("Pulsewake", 900, font), whole) << "stops at the text's end";
  EXPECT_EQ(platform::FontTextWidth("Pulsewake", 0, font), 0);
  const std::string longText(3000, 'W');
  EXPECT_GT(platform::FontTextWidth(longText.c_str(), 3000, font),
            platform::FontTextWidth(longText.c_str(), 600, font));
}

TEST_F(Font, ColouredAndTranslucentTextKeepsTheSameShape) {
  const int font = platform::CreateFontFace(25);
  ASSERT_GE(font, 0);
  FillBackground(kBackground);
  platform::DrawFontText(10, 10, "Rank SS", 0xFFFFFF, font);
  const Frame white = ReadFrame();

  FillBackground(kBackground);
  platform::DrawFontText(10, 10, "Rank SS", 0x00FF00, font);
  const Frame green = ReadFrame();

  FillBackground(kBackground);
  platform::SetBlendMode(BlendMode::Alpha, 100);
  platform::DrawFontText(10, 10, "Rank SS", 0xFFFFFF, font);
  const Frame faded = ReadFrame();

  const uint32_t fadedWant = sdltest::Blend(0xFFFFFF, kBackground, 100);
  int lit = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inked = white.At(x, y) != kBackground;
      lit += inked;
      ASSERT_EQ(green.At(x, y), inked ? 0x00FF00u : kBackground) << "(" << x << ", " << y << ")";
      if (inked) {
        ASSERT_TRUE(sdltest::Near(faded.At(x, y), fadedWant)) << sdltest::Hex(faded.At(x, y));
      } else {
        ASSERT_EQ(faded.At(x, y), kBackground);
      }
    }
  }
  EXPECT_GT(lit, 0);
}

// A label drawn grey under the pointer and white once it has left, while the next label is drawn
// in the colour it just had: each cached text takes the colour it is drawn in, whatever colour the
// text drawn just before it had.
TEST_F(Font, ACachedTextTakesItsNewColourEvenWhenTheTextBeforeItHadThatColour) {
  const int font = platform::CreateFontFace(25);
  ASSERT_GE(font, 0);
  constexpr uint32_t kFirst = 0xFFFFFF;
  constexpr uint32_t kSecond = 0x808080;
  FillBackground(kBackground);
  platform::DrawFontText(10, 10, "Normal", kFirst, font);  // A in the first colour
  const Frame shape = ReadFrame();
  platform::DrawFontText(10, 200, "Hard", kSecond, font);  // B in the second
  FillBackground(kBackground);
  platform::DrawFontText(10, 10, "Normal", kSecond, font);  // A again, in B's colour
  const Frame again = ReadFrame();
  int lit = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inked = shape.At(x, y) != kBackground;
      lit += inked;
      ASSERT_EQ(again.At(x, y), inked ? kSecond : kBackground)
          << "(" << x << ", " << y << ") " << sdltest::Hex(again.At(x, y));
    }
  }
  EXPECT_GT(lit, 50);
}

// Letters only, a different text for every number: what a word that changes every pass looks like.
std::string Word(int n) {
  std::string w = "TIME ";
  do {
    w += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n > 0);
  return w;
}

TEST_F(Font, TextsThatChangeEveryPassKeepTheCacheBoundedAndRedrawTheSame) {
  const int font = platform::CreateFontFace(15);
  ASSERT_GE(font, 0);
  FillBackground(kBackground);
  platform::DrawFontText(5, 5, "TIME aa", 0xFFFFFF, font);
  const Frame first = ReadFrame();
  // The same text again, in any colour, is drawn from the cache.
  EXPECT_EQ(platform::sdl::TextCacheSize(), 1);
  platform::DrawFontText(5, 300, "TIME aa", 0x00FF00, font);
  EXPECT_EQ(platform::sdl::TextCacheSize(), 1);

  // A new text every pass, far more than the cache holds.
  for (int pass = 0; pass < 2000; ++pass) {
    platform::DrawFontText(5, 200, Word(pass).c_str(), 0xFFFFFF, font);
    ASSERT_LE(platform::sdl::TextCacheSize(), platform::sdl::kTextCacheCapacity);
  }
  EXPECT_EQ(platform::sdl::TextCacheSize(), platform::sdl::kTextCacheCapacity);

  FillBackground(kBackground);
  platform::DrawFontText(5, 5, "TIME aa", 0xFFFFFF, font);  // long since pushed out
  EXPECT_EQ(ReadFrame().pixels, first.pixels);
}

// Numbers that change every pass (the HUD's timer and distance) are drawn from glyphs made once per
// font: the cache holds only the words around them, so a running timer makes no new texture.
TEST_F(Font, ARunningNumberAddsNothingToTheCache) {
  const int font = platform::CreateFontFace(25);
  ASSERT_GE(font, 0);
  char text[32];
  for (int pass = 0; pass < 2000; ++pass) {
    std::snprintf(text, sizeof text, "%5.2f", pass / 30.0);
    platform::DrawFontText(5, 5, text, 0x00FF00, font);
    std::snprintf(text, sizeof text, "After %im", 592 - pass / 4);
    platform::DrawFontText(5, 460, text, 0x00FF00, font);
  }
  // " " (the timer's padding), "After " and "m".
  EXPECT_EQ(platform::sdl::TextCacheSize(), 3);
}

// A number drawn glyph by glyph has the pixels of the whole text rendered at once, in the game's
// font (a font that kerns digits against letters would differ exactly where it kerns).
TEST_F(Font, TextsWithNumbersLookAsIfRenderedWhole) {
  if (path_.find("smart_font") == std::string::npos) GTEST_SKIP() << "needs the game's own font";
  for (int size : {15, 25, 50}) {
    const int font = platform::CreateFontFace(size);
    ASSERT_GE(font, 0);
    for (const char* text : {" 0.00", "12.34", "107.93", "After 5920m", "After 0m", "Score 1000",
                             "0123456789", "v1.0.2 ok", "9 . 9"}) {
      SDL_Surface* whole =
          TTF_RenderUTF8_Solid(platform::sdl::FontOf(font), text, SDL_Color{255, 255, 255, 255});
      ASSERT_NE(whole, nullptr) << text;
      FillBackground(kBackground);
      constexpr int kX = 7;
      constexpr int kY = 11;
      platform::DrawFontText(kX, kY, text, 0xFFFFFF, font);
      const Frame drawn = ReadFrame();
      int inked = 0;
      int wrong = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const int sx = x - kX;
          const int sy = y - kY;
          const bool ink = sx >= 0 && sy >= 0 && sx < whole->w && sy < whole->h &&
                           static_cast<const uint8_t*>(whole->pixels)[sy * whole->pitch + sx] != 0;
          inked += ink;
          wrong += drawn.At(x, y) != (ink ? 0xFFFFFFu : kBackground);
        }
      }
      SDL_FreeSurface(whole);
      EXPECT_GT(inked, 10) << text;
      EXPECT_EQ(wrong, 0) << "'" << text << "' at size " << size;
    }
  }
}

TEST_F(Font, EmptyTextDrawsNothingAndMeasuresZero) {
  const int font = platform::CreateFontFace(25);
  ASSERT_GE(font, 0);
  FillBackground(kBackground);
  platform::DrawFontText(5, 5, "", 0xFFFFFF, font);
  EXPECT_EQ(InkOf(ReadFrame(), 0xFFFFFF).pixels, 0);
  EXPECT_EQ(platform::FontTextWidth("", 0, font), 0);
}

}  // namespace
