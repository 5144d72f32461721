// The window's size as the display and its window manager's frame allow it: at start, after the
// window moves to another display, and once the player has chosen a size of their own. The
// display's usable area and the frame are stand-ins (the dummy driver has one 1024x768 display
// and no frame); the window, its events and the pump are the real ones.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include "sdl_fixture.h"

namespace {

using platform::sdl::DisplayForTest;

constexpr DisplayForTest kSmall{1024, 768, 0, 0, 0, 0};
// 1440 lines: 3x fits only without a frame; with a title bar, 2x.
constexpr DisplayForTest kQhdFramed{2560, 1440, 30, 1, 1, 1};
// 1600 lines: room for 3x, frame and all.
constexpr DisplayForTest kQhdTallFramed{2560, 1600, 30, 1, 1, 1};
// 1500 lines: 3x fits with this frame, not with the most generous one.
constexpr DisplayForTest kThinFramed{2560, 1500, 30, 1, 1, 1};
// 1930 columns: 3x fits only without the frame's sides.
constexpr DisplayForTest kSideFramed{1930, 1600, 0, 10, 0, 10};

struct Size {
  int width, height;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};
std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << s.width << "x" << s.height;
}

Size CurrentSize() {
  Size s{0, 0};
  SDL_GetWindowSize(platform::sdl::Window(), &s.width, &s.height);
  return s;
}

void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(platform::sdl::Window());
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The window now on a display like `display`, as the system reports it.
void MoveToDisplay(const DisplayForTest& display) {
  platform::sdl::UseDisplayForTest(&display);
  PushWindowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED);
  ASSERT_TRUE(platform::PumpEvents());
}

// The player drags the window's edge: the system sizes it and reports the new size.
void PlayerResizes(int width, int height) {
  SDL_SetWindowSize(platform::sdl::Window(), width, height);
  PushWindowEvent(SDL_WINDOWEVENT_RESIZED, width, height);
  ASSERT_TRUE(platform::PumpEvents());
}

class Sizing : public ::testing::Test {
 protected:
  void Start(const DisplayForTest& display) {
    sdltest::UseDummyDriversUnlessSet();
    platform::sdl::UseDisplayForTest(&display);
    ASSERT_TRUE(platform::StartWindow(false, "Pulsewake test")) << platform::LastError();
  }
  void TearDown() override {
    platform::ShutDown();
    platform::sdl::UseDisplayForTest(nullptr);
  }
};

struct OpenCase {
  const char* name;
  DisplayForTest display;
  Size expected;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpensAt : public Sizing, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpensAt, TheLargestWholeMultipleThatFitsFrameIncluded) {
  Start(GetParam().display);
  EXPECT_EQ(CurrentSize(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, OpensAt,
    ::testing::Values(OpenCase{"Small", kSmall, {640, 480}},
                      OpenCase{"TitleBarTakesTheThirdMultiple", kQhdFramed, {1280, 960}},
                      OpenCase{"AThinFrameLeavesRoomForTheThird", kThinFramed, {1920, 1440}},
                      OpenCase{"RoomForTheThirdWithItsFrame", kQhdTallFramed, {1920, 1440}},
                      OpenCase{"SidesOfTheFrameTakeTheThirdMultiple", kSideFramed, {1280, 960}}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// Moved from display to display, the window takes each one's size, its frame counted: a window
// whose frame runs off the screen cannot be grabbed or closed.
TEST_F(Sizing, FollowsTheDisplayItMovesToFrameIncluded) {
  Start(kSmall);
  ASSERT_EQ(CurrentSize(), (Size{640, 480}));
  const struct {
    const char* display;
    DisplayForTest to;
    Size expected;
  } moves[] = {
      {"2560x1600 framed", kQhdTallFramed, {1920, 1440}},
      {"2560x1440 framed", kQhdFramed, {1280, 960}},
      {"1024x768", kSmall, {640, 480}},
      {"2560x1440 framed, from small", kQhdFramed, {1280, 960}},
      {"1930x1600 framed at the sides", kSideFramed, {1280, 960}},
  };
  for (const auto& m : moves) {
    MoveToDisplay(m.to);
    EXPECT_EQ(CurrentSize(), m.expected) << "after the move to " << m.display;
  }
}

// Once the player has sized the window, it keeps that size on any display; a resize that only
// reports the size the game itself gave is not the player's choice.
TEST_F(Sizing, APlayersSizeIsKeptAcrossDisplaysTheGamesOwnIsNot) {
  Start(kSmall);
  PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 640, 480);  // the system echoing the game's own size
  ASSERT_TRUE(platform::PumpEvents());
  MoveToDisplay(kQhdTallFramed);
  EXPECT_EQ(CurrentSize(), (Size{1920, 1440})) << "the game's own size counted as the player's";

  PlayerResizes(1000, 800);
  MoveToDisplay(kSmall);
  EXPECT_EQ(CurrentSize(), (Size{1000, 800})) << "the player's size was not kept";
  MoveToDisplay(kQhdFramed);
  EXPECT_EQ(CurrentSize(), (Size{1000, 800})) << "the player's size was not kept";
}

// A new start forgets the player's size: the next window is sized by the game again.
TEST_F(Sizing, ANewStartForgetsThePlayersSize) {
  Start(kSmall);
  PlayerResizes(1000, 800);
  platform::ShutDown();
  Start(kSmall);
  MoveToDisplay(kQhdFramed);
  EXPECT_EQ(CurrentSize(), (Size{1280, 960}));
}

}  // namespace
