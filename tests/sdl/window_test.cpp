// The window, its start-up failures, the event pump with the standstill, and the mouse mapping.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "sdl_fixture.h"

namespace {

using platform::PlayType;
using sdltest::ScopedEnv;
using sdltest::SdlPlatform;

// --- Starting ------------------------------------------------------------------------------------

struct DriverCase {
  const char* name;
  const char* videoDriver;  // nullptr: not set
  bool starts;
  const char* reasonContains;  // when it does not start
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

class VideoDriver : public ::testing::TestWithParam<DriverCase> {
 protected:
  void TearDown() override { platform::ShutDown(); }
};

TEST_P(VideoDriver, AnInvisibleDriverIsTakenOnlyWhenAskedFor) {
  const DriverCase c = GetParam();
  // No X server and no Wayland compositor to be found, whatever the machine running the tests has.
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv video("SDL_VIDEODRIVER", c.videoDriver);
  ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  // What is under test is the choice of driver; SDL's software renderer keeps the GL stack (and
  // its allocations that live until the process ends) out of it.
  ScopedEnv render("SDL_RENDER_DRIVER", "software");
  ScopedEnv framebuffer("SDL_FRAMEBUFFER_ACCELERATION", "0");
  const bool started = platform::StartWindow(false, "Pulsewake test");
  EXPECT_EQ(started, c.starts) << platform::LastError();
  if (c.starts) {
    EXPECT_STREQ(platform::LastError(), "");
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), c.videoDriver);
  } else {
    EXPECT_NE(std::string(platform::LastError()).find(c.reasonContains), std::string::npos)
        << platform::LastError();
    EXPECT_EQ(platform::sdl::Window(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, VideoDriver,
    ::testing::Values(DriverCase{"NoDisplayAtAll", nullptr, false, "no display"},
                      DriverCase{"DummyAskedFor", "dummy", true, ""},
                      DriverCase{"OffscreenAskedFor", "offscreen", true, ""},
                      DriverCase{"UnknownDriver", "no_such_video_driver", false,
                                 "no_such_video_driver"}),
    [](const ::testing::TestParamInfo<DriverCase>& info) { return info.param.name; });

// The dummy driver's display is 1024x768: no room for 2x, so the 640x480 window of old.
TEST_F(SdlPlatform, WindowOnASmallDisplayIs640By480ResizableWithTheTitleAndStartsBlack) {
  SDL_Window* w = platform::sdl::Window();
  ASSERT_NE(w, nullptr);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(w, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Pulsewake test");
  EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE, SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

  const sdltest::Frame f = sdltest::ReadFrame();
  for (uint32_t p : f.pixels) ASSERT_EQ(p & 0xFFFFFF, 0u);

  // Clearing makes it black again whatever was drawn and whatever blending was on.
  platform::SetBlendMode(platform::BlendMode::Alpha, 70);
  platform::DrawBox(0, 0, 640, 480, 0xFFFFFF, true);
  platform::SetDrawTargetBackBuffer();
  platform::ClearDrawTarget();
  const sdltest::Frame cleared = sdltest::ReadFrame();
  for (uint32_t p : cleared.pixels) ASSERT_EQ(p & 0xFFFFFF, 0u);
}

TEST(FullScreen, CoversTheDesktopScaledWithThePointerShown) {
  sdltest::UseDummyDriversUnlessSet();
  ASSERT_TRUE(platform::StartWindow(true, "Pulsewake")) << platform::LastError();
  SDL_Window* w = platform::sdl::Window();
  EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE)
      << "the game is aimed with the mouse: the pointer shows";
  // The whole 1024x768 display: 1024x768 sharp from 2x, no bars.
  platform::Present();
  const platform::sdl::PictureFit fit = platform::sdl::PresentedFit();
  EXPECT_EQ(fit.x, 0);
  EXPECT_EQ(fit.y, 0);
  EXPECT_EQ(fit.width, 1024);
  EXPECT_EQ(fit.height, 768);
  EXPECT_EQ(fit.scaling, platform::sdl::Scaling::Sharp);
  platform::ShutDown();
}

// --- Event pump ------------------------------------------------------------------------------------

void PushWindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(platform::sdl::Window());
  e.window.event = event;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

struct CloseCase {
  const char* name;
  bool windowClose;  // the window's close button; else the application's quit
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class Close : public SdlPlatform, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Close, PumpAnswersFalseFromTheCloseOn) {
  EXPECT_TRUE(platform::PumpEvents());
  if (GetParam().windowClose) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  } else {
    PushQuit();
  }
  EXPECT_FALSE(platform::PumpEvents());
  EXPECT_FALSE(platform::PumpEvents()) << "and stays closed";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Close, ::testing::Values(CloseCase{"CloseButton", true}, CloseCase{"Quit", false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// Pushes one event from another thread once the pump is seen holding (the music paused), and
// notes what it saw; a guard ends a pump that never returns so a fault fails instead of hanging.
class Releaser {
 public:
  explicit Releaser(std::function<void()> release, bool waitForPause)
      : thread_([this, release, waitForPause] {
          std::unique_lock<std::mutex> lock(mutex_);
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          // The pump pauses the music as it begins to hold: that is the moment to let it go.
          while (waitForPause && !stop_ && Mix_PausedMusic() == 0 &&
                 std::chrono::steady_clock::now() < deadline) {
            wake_.wait_for(lock, std::chrono::milliseconds(5));
          }
          if (!stop_ && waitForPause) {
            musicPausedWhileHeld_ = Mix_PausedMusic() == 1;
          } else if (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; });
          }
          if (stop_) return;
          released_ = true;
          release();
        }) {}
  ~Releaser() { Join(); }
  void Join() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool Released() const { return released_; }
  bool MusicPausedWhileHeld() const { return musicPausedWhileHeld_; }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> released_{false};
  std::atomic<bool> musicPausedWhileHeld_{false};
  std::thread thread_;
};

struct HoldCase {
  const char* name;
  Uint8 hold;  // the window event that starts the standstill
  Uint8 release;  // the one that ends it
  bool closeInstead;  // the window is closed while held
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class Standstill : public SdlPlatform, public ::testing::WithParamInterface<HoldCase> {
 protected:
  void SetUp() override {
    SdlPlatform::SetUp();
    dir_ = sdltest::MakeTempDir();
    tone_ = dir_ + "/tone.wav";
    sdltest::WriteTone(tone_, 300, 440);
  }
  void TearDown() override {
    SdlPlatform::TearDown();
    std::remove(tone_.c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
  std::string tone_;
};

TEST_P(Standstill, PumpHoldsWithTheMusicPausedUntilTheWindowIsBack) {
  const HoldCase c = GetParam();
  const int music = platform::LoadSound(tone_.c_str());
  ASSERT_GE(music, 0);
  ASSERT_EQ(platform::StartSound(music, PlayType::Loop), 0);

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(platform::PumpEvents());
  PushWindowEvent(c.hold);

  Releaser releaser(
      [&c] {
        if (c.closeInstead) {
          PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        } else {
          PushWindowEvent(c.release);
        }
      },
      true);
  const bool running = platform::PumpEvents();
  EXPECT_TRUE(releaser.Released()) << "the pump returned while the window was still away";
  releaser.Join();
  EXPECT_TRUE(releaser.MusicPausedWhileHeld());
  EXPECT_EQ(running, !c.closeInstead);
  if (!c.closeInstead) {
    EXPECT_EQ(Mix_PausedMusic(), 0) << "the music goes on where it stood";
    EXPECT_EQ(platform::IsSoundPlaying(music), 1);
    EXPECT_TRUE(platform::PumpEvents()) << "and the next pass runs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Standstill,
    ::testing::Values(HoldCase{"FocusLostThenRegained", SDL_WINDOWEVENT_FOCUS_LOST,
                               SDL_WINDOWEVENT_FOCUS_GAINED, false},
                      HoldCase{"MinimisedThenRestored", SDL_WINDOWEVENT_MINIMIZED,
                               SDL_WINDOWEVENT_RESTORED, false},
                      HoldCase{"FocusLostThenClosed", SDL_WINDOWEVENT_FOCUS_LOST, 0, true},
                      HoldCase{"MinimisedThenClosed", SDL_WINDOWEVENT_MINIMIZED, 0, true}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return info.param.name; });

// The abort's box is the end of the game: the music must not play on under it.
using MessageBoxSound = Standstill;

TEST_F(MessageBoxSound, MusicStopsBeforeTheBoxShows) {
  const int music = platform::LoadSound(tone_.c_str());
  ASSERT_GE(music, 0);
  ASSERT_EQ(platform::StartSound(music, PlayType::Loop), 0);
  ASSERT_TRUE(platform::PumpEvents());
  ASSERT_EQ(Mix_PlayingMusic(), 1);
  // No display to put a box on, so the call returns at once instead of waiting for a click.
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  platform::ShowMessageBox("Process Abort!", "test");
  EXPECT_EQ(Mix_PlayingMusic(), 0) << "the music plays on under the box";
  EXPECT_EQ(platform::IsSoundPlaying(music), 0);
}

TEST_F(SdlPlatform, AWindowThatNeverHadFocusRunsOnWithoutIt) {
  // An X server with no window manager: no focus ever arrives, yet SDL may still report a loss.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Releaser guard([] { PushQuit(); }, false);
  EXPECT_TRUE(platform::PumpEvents());
  guard.Join();
  EXPECT_FALSE(guard.Released()) << "the pump held a window that never had focus";
}

// --- Mouse ---------------------------------------------------------------------------------------

TEST(MouseButtons, SdlOrderBecomesLeftRightMiddleAndMoreButtonsFollow) {
  struct Case {
    uint32_t sdl;
    int game;
  };
  const Case cases[] = {
      {0, 0},
      {SDL_BUTTON_LMASK, 1},
      {SDL_BUTTON_RMASK, 2},
      {SDL_BUTTON_MMASK, 4},
      {SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 3},
      {SDL_BUTTON_X1MASK, 8},
      {SDL_BUTTON_X2MASK, 16},
      {SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK | SDL_BUTTON_X1MASK |
           SDL_BUTTON_X2MASK,
       31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::sdl::GameButtonsFromSdl(c.sdl), c.game) << "SDL mask " << c.sdl;
  }
}

TEST_F(SdlPlatform, CursorIsInDrawingAreaPixels) {
  for (auto [x, y] : {std::pair{100, 50}, {0, 0}, {639, 479}}) {
    SDL_WarpMouseInWindow(platform::sdl::Window(), x, y);
    ASSERT_TRUE(platform::PumpEvents());
    int cx = -1;
    int cy = -1;
    platform::GetCursorPosition(&cx, &cy);
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);
  }
}

// --- Clock -----------------------------------------------------------------------------------------

TEST_F(SdlPlatform, ClockAdvancesAcrossASleep) {
  const int before = platform::GetMilliseconds();
  platform::SleepMilliseconds(30);
  const int after = platform::GetMilliseconds();
  EXPECT_GE(before, 0);
  EXPECT_GE(after - before, 30) << "a sleep lasts at least what was asked";
}

// The clock is the system's uptime (CLOCK_MONOTONIC) in milliseconds, held in 31 bits, so that the
// seed read right after start-up differs between runs.
TEST_F(SdlPlatform, ClockIsTheMonotonicUptimeInThirtyOneBits) {
  auto uptimeMs = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000) & 0x7FFFFFFF;
  };
  for (int i = 0; i < 5; ++i) {
    const int64_t before = uptimeMs();
    const int64_t clock = platform::GetMilliseconds();
    const int64_t after = uptimeMs();
    if (after < before) continue;  // the 31 bits wrapped in between
    EXPECT_GE(clock, before);
    EXPECT_LE(clock, after);
    SDL_Delay(7);
  }
}

}  // namespace
