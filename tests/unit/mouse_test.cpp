// The click edge, one taker per pass, and the strict hover rectangle.
#include "input/mouse.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace {

constexpr int kLeft = 1, kRight = 2, kMiddle = 4;

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ResetMouse();
  }
  void Poll(int buttons, int x = 0, int y = 0) {
    headless::SetMouse(buttons, x, y);
    UpdateMouse();
    UpdateCursor();
  }
};

TEST_F(MouseTest, AHeldButtonClicksOnceInThePassOfThePress) {
  Poll(kLeft);
  EXPECT_TRUE(ConsumeClick());
  for (int i = 0; i < 5; ++i) {
    Poll(kLeft);
    EXPECT_FALSE(ConsumeClick());
  }
  EXPECT_EQ(GetMouseButtons(), kLeft);
}

TEST_F(MouseTest, OnlyTheFirstCallerInAPassGetsTheClick) {
  Poll(kRight);
  EXPECT_TRUE(ConsumeClick());
  EXPECT_FALSE(ConsumeClick());
}

TEST_F(MouseTest, AnyButtonClicksButASecondButtonWhileOneIsHeldDoesNot) {
  Poll(kMiddle);
  EXPECT_TRUE(ConsumeClick());
  Poll(0);
  Poll(kRight);
  EXPECT_TRUE(ConsumeClick());
  Poll(kRight | kLeft);
  EXPECT_FALSE(ConsumeClick());
  Poll(0);
  Poll(kLeft);
  EXPECT_TRUE(ConsumeClick());
}

TEST_F(MouseTest, AClickNobodyTookLapsesAtTheNextPoll) {
  Poll(kLeft);
  Poll(0);
  EXPECT_FALSE(ConsumeClick());
}

// A recorded run: one press at (70, 80), then done after three passes.
int standInAsked = 0;
bool ThreePasses(int* buttons, int* x, int* y) {
  if (++standInAsked > 3) return false;
  *buttons = standInAsked == 2 ? kLeft : 0;
  *x = 70;
  *y = 80;
  return true;
}

TEST_F(MouseTest, AStandInIsAskedOnceAPassAndThePlayersMouseAnswersTheMomentItIsDone) {
  standInAsked = 0;
  SetMouseStandIn(ThreePasses);
  const struct {
    bool click;
    int x, y;
  } passes[] = {{false, 70, 80}, {true, 70, 80}, {false, 70, 80}, {true, 5, 6}, {false, 5, 6}};
  for (int pass = 0; pass < 5; ++pass) {
    Poll(kRight, 5, 6);  // the player's own mouse, held down throughout
    EXPECT_EQ(standInAsked, pass < 3 ? pass + 1 : 4) << pass;
    EXPECT_EQ(ConsumeClick(), passes[pass].click) << pass;
    EXPECT_EQ(GetCursorX(), passes[pass].x) << pass;
    EXPECT_EQ(GetCursorY(), passes[pass].y) << pass;
  }
  EXPECT_FALSE(HasMouseStandIn());
}

TEST_F(MouseTest, TheRectangleCountsOnlyItsOpenInterior) {
  struct Case {
    int cx, cy;
    int x, y, w, h;
    bool inside;
  };
  const Case cases[] = {
      {11, 21, 10, 20, 30, 15, true},  // first pixel inside
      {10, 25, 10, 20, 30, 15, false},  // left column
      {15, 20, 10, 20, 30, 15, false},  // top line
      {40, 25, 10, 20, 30, 15, false},  // x + width
      {39, 34, 10, 20, 30, 15, true},  // last pixel inside
      {20, 35, 10, 20, 30, 15, false},  // y + height
      {11, 21, 10, 20, 1, 15, false},  // width 1 holds nothing
      {11, 21, 10, 20, 30, 1, false},  // height 1 holds nothing
      {-5, -5, -10, -10, 640, 480, true},  // negative cursor, rectangle around it
      {-5, 100, 0, 0, 640, 480, false},  // outside the window
      {2147483000, 5, 2147482000, 0, 2147483647, 480, true},  // no overflow into a miss
  };
  for (const Case& c : cases) {
    Poll(0, c.cx, c.cy);
    EXPECT_EQ(IsCursorInRect(c.x, c.y, c.w, c.h), c.inside)
        << "cursor (" << c.cx << ", " << c.cy << ") rect " << c.x << ", " << c.y << ", " << c.w
        << ", " << c.h;
  }
}

}  // namespace
