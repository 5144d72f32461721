// A started SDL platform with a real renderer whose back buffer the tests read back pixel by pixel.
// CTest runs these with SDL's dummy video and audio drivers (software renderer, silent real-time
// mixer); the defaults below let the binary also run by hand on a machine with a display.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_testing.h"

namespace sdltest {

constexpr int kW = platform::sdl::kScreenWidth;
constexpr int kH = platform::sdl::kScreenHeight;

// One read-back of the back buffer, colours as 0xRRGGBB.
struct Frame {
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kW + x] & 0xFFFFFFu; }
};

inline Frame ReadFrame() {
  Frame f;
  f.pixels.assign(static_cast<size_t>(kW) * kH, 0);
  SDL_Renderer* r = platform::sdl::PictureRenderer();
  EXPECT_NE(r, nullptr);
  if (r) {
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, f.pixels.data(), kW * 4),
              0)
        << SDL_GetError();
  }
  return f;
}

inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// src over dst at alpha/255, rounded: what an exact blend gives. Renderers round their fixed-point
// arithmetic differently, so comparisons allow one step per channel.
inline uint32_t Blend(uint32_t src, uint32_t dst, int alpha) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int v = (Channel(src, shift) * alpha + Channel(dst, shift) * (255 - alpha) + 127) / 255;
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

inline bool Near(uint32_t a, uint32_t b, int tolerance = 1) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  }
  return true;
}

inline std::string Hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", c & 0xFFFFFFu);
  return buf;
}

// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline void UseDummyDriversUnlessSet() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The page's way of drawing (a picture on the CPU, uploaded once a frame), for the second run of
  // these tests that CTest makes.
  platform::sdl::ForcePictureOnCpu(std::getenv("PULSEWAKE_TEST_PICTURE_ON_CPU") != nullptr);
}

class SdlPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDummyDriversUnlessSet();
    ASSERT_TRUE(platform::StartWindow(false, "Pulsewake test")) << platform::LastError();
    platform::SetBlendMode(platform::BlendMode::None, 0);
  }
  void TearDown() override { platform::ShutDown(); }

  static void FillBackground(uint32_t color) {
    platform::SetBlendMode(platform::BlendMode::None, 0);
    platform::DrawBox(0, 0, kW, kH, color, true);
  }
};

// A folder of its own under the test temp dir, for files made at test time.
inline std::string MakeTempDir() {
  std::string pattern = ::testing::TempDir() + "pulsewake_sdl_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  EXPECT_NE(made, nullptr);
  return made ? std::string(made) : std::string();
}

// A 16-bit stereo 44.1 kHz sine of the given length and peak, as a WAV file.
inline void WriteTone(const std::string& path, int milliseconds, double hz, double peak = 8000) {
  const int rate = 44100;
  const int frames = rate * milliseconds / 1000;
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(peak * std::sin(2 * M_PI * hz * i / rate));
    samples.push_back(v);
    samples.push_back(v);
  }
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

}  // namespace sdltest
