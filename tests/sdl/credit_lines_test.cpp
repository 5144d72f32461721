// The title's credit lines in the game's own small font, measured and drawn by the SDL layer: each
// lies wholly on the screen at every column where the title can centre it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "scenes/title.h"
#include "sdl_fixture.h"

namespace {

using sdltest::kW;

constexpr uint32_t kBackground = 0x000000;

// The columns the title centres a line on: the first line on the screen's centre, every later one
// on a jumped ring's centre, one of 80, 160, ..., 560. The line starts its integer half width
// to the left of the column.
std::vector<int> ColumnsOf(int index) {
  if (index == 0) return {320};
  std::vector<int> columns;
  for (int k = 0; k < 7; ++k) columns.push_back(80 * k + 80);
  return columns;
}

class CreditLines : public sdltest::SdlPlatform {
 protected:
  void SetUp() override {
    SdlPlatform::SetUp();
    // The asset table names its files from the repository root.
    ASSERT_EQ(chdir(PULSEWAKE_SOURCE_DIR), 0);
    LoadAssets();
  }
  static int Width(const char* text) {
    return platform::FontTextWidth(text, static_cast<int>(std::strlen(text)), GetFontSmall());
  }
};

TEST_F(CreditLines, EveryLineFitsOnTheScreenAtEveryColumnItCanBeCentredOn) {
  ASSERT_EQ(GetCreditLineCount(), 6);
  for (int i = 0; i < GetCreditLineCount(); ++i) {
    const char* text = GetCreditLine(i);
    const int width = Width(text);
    ASSERT_GT(width, 0) << text;
    for (int column : ColumnsOf(i)) {
      const int left = column - width / 2;
      EXPECT_GE(left, 0) << '"' << text << "\" (" << width << " px) at column " << column;
      EXPECT_LE(left + width, kW) << '"' << text << "\" (" << width << " px) at column " << column;
    }
  }
}

// The measure is the drawing's: at the outermost columns every lit pixel of a line lies within the
// width the title centres by, so a line that measures as fitting also shows whole.
TEST_F(CreditLines, WhatIsDrawnLiesWithinTheMeasuredWidth) {
  for (int i = 0; i < GetCreditLineCount(); ++i) {
    const char* text = GetCreditLine(i);
    const int width = Width(text);
    const std::vector<int> columns = ColumnsOf(i);
    for (int column : {columns.front(), columns.back()}) {
      FillBackground(kBackground);
      const int left = column - width / 2;
      platform::DrawFontText(left, 232, text, 0xFFFFFF, GetFontSmall());
      const sdltest::Frame f = sdltest::ReadFrame();
      int inkLeft = kW, inkRight = -1;
      for (int y = 200; y < 280; ++y) {
        for (int x = 0; x < kW; ++x) {
          if (f.At(x, y) == kBackground) continue;
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
        }
      }
      ASSERT_GE(inkRight, 0) << "nothing drawn of \"" << text << '"';
      EXPECT_GE(inkLeft, left) << text;
      EXPECT_LT(inkRight, left + width) << text;
    }
  }
}

}  // namespace
