// Music through the platform over SDL_mixer's one stream, on SDL's silent real-time driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sdl_fixture.h"

namespace {

using platform::PlayType;
using sdltest::SdlPlatform;

class Sound : public SdlPlatform {
 protected:
  void SetUp() override {
    SdlPlatform::SetUp();
    dir_ = sdltest::MakeTempDir();
    shortTone_ = dir_ + "/short.wav";
    otherTone_ = dir_ + "/other.wav";
    sdltest::WriteTone(shortTone_, 250, 440);
    sdltest::WriteTone(otherTone_, 250, 660);
  }
  void TearDown() override {
    SdlPlatform::TearDown();
    std::remove(shortTone_.c_str());
    std::remove(otherTone_.c_str());
    rmdir(dir_.c_str());
  }

  // Waits (sleeping) until the sound has stopped by itself; false if it still plays after `limitMs`.
  static bool EndsWithin(int sound, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 10) {
      if (platform::IsSoundPlaying(sound) == 0) return true;
      SDL_Delay(10);
    }
    return platform::IsSoundPlaying(sound) == 0;
  }

  std::string dir_;
  std::string shortTone_;
  std::string otherTone_;
};

TEST_F(Sound, PlayedOnceItPlaysAtOnceAndEndsByItself) {
  const int sound = platform::LoadSound(shortTone_.c_str());
  ASSERT_GE(sound, 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 0) << "loaded, not started";
  ASSERT_EQ(platform::StartSound(sound, PlayType::Once), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 1) << "playing from the moment it was started";
  EXPECT_TRUE(EndsWithin(sound, 5000));
  // And again from its beginning.
  ASSERT_EQ(platform::StartSound(sound, PlayType::Once), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 1);
}

TEST_F(Sound, LoopedItOutlastsItsLengthUntilStopped) {
  const int sound = platform::LoadSound(shortTone_.c_str());
  ASSERT_GE(sound, 0);
  ASSERT_EQ(platform::StartSound(sound, PlayType::Loop), 0);
  SDL_Delay(700);  // almost three times its length
  EXPECT_EQ(platform::IsSoundPlaying(sound), 1);
  EXPECT_EQ(platform::StopSound(sound), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(Sound, OneStreamStartingOneEndsTheOtherAndStoppingTheOtherLeavesIt) {
  const int title = platform::LoadSound(shortTone_.c_str());
  const int mission = platform::LoadSound(otherTone_.c_str());
  ASSERT_GE(title, 0);
  ASSERT_GE(mission, 0);
  ASSERT_NE(title, mission);

  ASSERT_EQ(platform::StartSound(title, PlayType::Loop), 0);
  ASSERT_EQ(platform::StartSound(mission, PlayType::Loop), 0);
  EXPECT_EQ(platform::IsSoundPlaying(title), 0);
  EXPECT_EQ(platform::IsSoundPlaying(mission), 1);

  // Stopping a handle that is not on the stream leaves the stream alone.
  EXPECT_EQ(platform::StopSound(title), 0);
  EXPECT_EQ(platform::IsSoundPlaying(mission), 1);
  EXPECT_EQ(Mix_PlayingMusic(), 1);

  EXPECT_EQ(platform::StopSound(mission), 0);
  EXPECT_EQ(platform::IsSoundPlaying(mission), 0);
}

TEST_F(Sound, UnusableHandlesAnswerMinusOneAndChangeNothing) {
  EXPECT_EQ(platform::LoadSound((dir_ + "/absent.mp3").c_str()), -1);
  EXPECT_EQ(platform::LoadSound(__FILE__), -1) << "not a sound";
  const int sound = platform::LoadSound(shortTone_.c_str());
  ASSERT_GE(sound, 0);
  ASSERT_EQ(platform::StartSound(sound, PlayType::Loop), 0);
  for (int bad : {-1, sound + 1, 1000}) {
    EXPECT_EQ(platform::StartSound(bad, PlayType::Once), -1) << bad;
    EXPECT_EQ(platform::StopSound(bad), -1) << bad;
    EXPECT_EQ(platform::IsSoundPlaying(bad), -1) << bad;
    platform::SetSoundVolume(bad, 0);
  }
  EXPECT_EQ(platform::IsSoundPlaying(sound), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
}

TEST_F(Sound, EachHandleKeepsItsVolumeAndTheStreamTakesThePlayingOnes) {
  const int a = platform::LoadSound(shortTone_.c_str());
  const int b = platform::LoadSound(otherTone_.c_str());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_EQ(platform::StartSound(b, PlayType::Loop), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "a new sound plays at full volume";

  platform::SetSoundVolume(a, 150);  // a is not playing: the stream stays as it is
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);

  ASSERT_EQ(platform::StartSound(a, PlayType::Loop), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), platform::sdl::MixerVolumeFor(150));

  platform::SetSoundVolume(a, -40);  // below 0 is silence
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(platform::IsSoundPlaying(a), 1) << "silent, still playing";

  ASSERT_EQ(platform::StartSound(b, PlayType::Loop), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME) << "b kept its own volume";
}

TEST(SoundVolume, MapsTheGameScaleOntoTheMixerWithFullAndSilentEnds) {
  struct Case {
    int volume;
    int lowest;
    int highest;
  };
  const Case cases[] = {
      {-100, 0, 0}, {0, 0, 0}, {1, 1, 1}, {255, 128, 128}, {1000, 128, 128},
      // The game's music level: about 9 dB below full, clearly softer but far from silent.
      {150, 40, 48},
      // The fade's steps stay audible until the end.
      {5, 1, 1}, {145, 38, 46},
  };
  for (const Case& c : cases) {
    const int v = platform::sdl::MixerVolumeFor(c.volume);
    EXPECT_GE(v, c.lowest) << c.volume;
    EXPECT_LE(v, c.highest) << c.volume;
  }
  for (int v = 1; v <= 255; ++v) {
    EXPECT_GE(platform::sdl::MixerVolumeFor(v), platform::sdl::MixerVolumeFor(v - 1)) << v;
  }
}

TEST(SoundDevice, WithoutAUsableDeviceMusicStillPlaysInRealTime) {
  sdltest::UseDummyDriversUnlessSet();
  // No such driver: the default device cannot open, as on a machine without a sound card.
  sdltest::ScopedEnv audio("SDL_AUDIODRIVER", "no_such_sound_driver");
  ASSERT_TRUE(platform::StartWindow(false, "Pulsewake test")) << platform::LastError();
  const std::string dir = sdltest::MakeTempDir();
  const std::string tone = dir + "/tone.wav";
  sdltest::WriteTone(tone, 200, 440);

  const int sound = platform::LoadSound(tone.c_str());
  EXPECT_GE(sound, 0) << "the silent driver stands in";
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  EXPECT_EQ(frequency, 44100);
  EXPECT_EQ(channels, 2);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  EXPECT_EQ(platform::StartSound(sound, PlayType::Once), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 1);

  platform::ShutDown();
  std::remove(tone.c_str());
  rmdir(dir.c_str());
}

TEST_F(SdlPlatform, ShippedMusicLoadsAsMp3) {
  const std::string path = std::string(PULSEWAKE_SOURCE_DIR) + "/data/bgm/title.mp3";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "data/bgm/title.mp3 is not there yet";
  const int sound = platform::LoadSound(path.c_str());
  ASSERT_GE(sound, 0);
  EXPECT_EQ(platform::StartSound(sound, PlayType::Once), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 1);
}

}  // namespace
