// Music through the platform over SDL_mixer's one stream, on SDL's silent real-time driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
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
  EXPECT_EQ(platform::IsSoundPlaying(sound), 0) << "stopped at once, as far as the game knows";
  // The mixer lets it go over a few milliseconds; the pump then halts the stream.
  for (int waited = 0; waited < 1000 && Mix_PlayingMusic(); waited += 5) {
    SDL_Delay(5);
    platform::PumpEvents();
  }
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 0);
}

// What the mixer puts out, from the post-mix hook (after the platform's own processing).
class Capture {
 public:
  Capture() {
    samples_.reserve(44100 * 2 * 4);
    Mix_SetPostMix(&Capture::Hook, this);
  }
  ~Capture() { Mix_SetPostMix(nullptr, nullptr); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  // The left channel so far.
  std::vector<int16_t> Left() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int16_t> left;
    for (size_t i = 0; i < samples_.size(); i += 2) left.push_back(samples_[i]);
    return left;
  }

 private:
  static void SDLCALL Hook(void* self, Uint8* stream, int len) {
    auto* c = static_cast<Capture*>(self);
    std::lock_guard<std::mutex> lock(c->mutex_);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    c->samples_.insert(c->samples_.end(), s, s + len / 2);
  }
  std::mutex mutex_;
  std::vector<int16_t> samples_;
};

// The largest absolute sample in each millisecond (44 frames) of a capture.
std::vector<int> Envelope(const std::vector<int16_t>& left) {
  std::vector<int> env;
  for (size_t i = 0; i + 44 <= left.size(); i += 44) {
    int peak = 0;
    for (size_t j = i; j < i + 44; ++j) peak = std::max(peak, std::abs(static_cast<int>(left[j])));
    env.push_back(peak);
  }
  return env;
}

// A stop cut within one sample is a click: the tone must leave over a few milliseconds.
TEST_F(Sound, AStopFadesTheMusicOutOverAFewMilliseconds) {
  const int sound = platform::LoadSound(shortTone_.c_str());
  ASSERT_GE(sound, 0);
  Capture capture;
  ASSERT_EQ(platform::StartSound(sound, PlayType::Loop), 0);
  SDL_Delay(400);
  ASSERT_EQ(platform::StopSound(sound), 0);
  EXPECT_EQ(platform::IsSoundPlaying(sound), 0);
  SDL_Delay(300);
  const std::vector<int> env = Envelope(capture.Left());
  // The tone's own level (8000) up to the stop, then silence: where does it leave, and how fast?
  size_t full = 0;
  for (size_t i = 0; i < env.size(); ++i) {
    if (env[i] > 7800) full = i;
  }
  ASSERT_GT(full, 100u) << "the tone played at its level";
  size_t silent = full;
  while (silent < env.size() && env[silent] > 0) ++silent;
  ASSERT_LT(silent, env.size()) << "silent after the stop";
  const size_t fadeMs = silent - full;
  EXPECT_GE(fadeMs, 3u) << "the tone leaves over a few milliseconds, not in one sample";
  EXPECT_LE(fadeMs, 15u);
  // In between it goes down step by step.
  for (size_t i = full + 1; i < silent; ++i) {
    EXPECT_LE(env[i], env[i - 1] + 300) << i - full << " ms into the fade";
    EXPECT_GT(env[i], 0);
  }
  EXPECT_GE(env[full + 1], 2000) << "1 ms after it starts to leave the tone is still there";
}

// The mission starts its music in the pass after the selection stopped the title's: the title
// still leaves over its fade, and the mission's music follows at its own level, never caught in the
// fade. The game sees it playing from the moment it asked.
TEST_F(Sound, AStartRightAfterAStopFollowsTheFadeAndIsNotFaded) {
  const std::string quieter = dir_ + "/quieter.wav";
  sdltest::WriteTone(quieter, 250, 660, 4000);
  const int title = platform::LoadSound(shortTone_.c_str());
  const int mission = platform::LoadSound(quieter.c_str());
  std::remove(quieter.c_str());
  ASSERT_GE(title, 0);
  ASSERT_GE(mission, 0);
  Capture capture;
  ASSERT_EQ(platform::StartSound(title, PlayType::Loop), 0);
  SDL_Delay(300);
  const size_t beforeStop = capture.Left().size();
  ASSERT_EQ(platform::StopSound(title), 0);
  ASSERT_EQ(platform::StartSound(mission, PlayType::Loop), 0);
  EXPECT_EQ(platform::IsSoundPlaying(mission), 1);
  EXPECT_EQ(platform::IsSoundPlaying(title), 0);
  // The game's passes: a pump every 30 ms or so.
  for (int pass = 0; pass < 15; ++pass) {
    ASSERT_TRUE(platform::PumpEvents());
    EXPECT_EQ(platform::IsSoundPlaying(mission), 1) << "pass " << pass;
    SDL_Delay(30);
  }
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  std::vector<int16_t> left = capture.Left();
  left.erase(left.begin(), left.begin() + static_cast<long>(beforeStop));
  const std::vector<int> env = Envelope(left);
  // The title at 8000, its fade, maybe a little silence, then the mission at 4000 for good.
  size_t lastTitle = 0;
  while (lastTitle + 1 < env.size() && env[lastTitle + 1] > 7800) ++lastTitle;
  size_t firstMission = lastTitle + 1;
  while (firstMission < env.size() && !(env[firstMission] > 3900 && env[firstMission] < 4100)) {
    ++firstMission;
  }
  ASSERT_LT(firstMission + 200, env.size()) << "the mission's tone plays";
  int fading = 0;
  for (size_t i = lastTitle + 1; i < firstMission && env[i] > 0; ++i) {
    EXPECT_LE(env[i], env[i - 1]) << i - lastTitle << " ms after the title was full";
    ++fading;
  }
  EXPECT_GE(fading, 3) << "the title leaves over a few milliseconds, not in one sample";
  for (size_t i = firstMission; i < firstMission + 200; ++i) {
    ASSERT_GT(env[i], 3900) << i - firstMission << " ms into the mission's tone";
    ASSERT_LT(env[i], 4100) << i - firstMission << " ms into the mission's tone";
  }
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
      {-100, 0, 0},
      {0, 0, 0},
      {1, 1, 1},
      {255, 128, 128},
      {1000, 128, 128},
      // The missions' music level: about 7 dB below full (the tracks are mastered to make up for it).
      {150, 56, 60},
      // The fade's steps stay audible until the end.
      {5, 1, 1},
      {145, 53, 57},
      {75, 19, 22},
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

// The shipped tracks as a player hears them: the title at full volume, each mission's track at the
// 150 the missions set, through this layer's volume curve, on SDL's disk driver running as fast as
// it can. The missions must sound about as loud as the title, and nothing may clip.
TEST(ShippedMusic, EveryMissionIsHeardWithinThreeDecibelsOfTheTitle) {
  const std::string bgm = std::string(PULSEWAKE_SOURCE_DIR) + "/data/bgm/";
  if (!std::ifstream(bgm + "title.mp3").good()) GTEST_SKIP() << "no data/bgm/ here";
  sdltest::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  sdltest::ScopedEnv file("SDL_DISKAUDIOFILE", "/dev/null");
  sdltest::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
  sdltest::UseDummyDriversUnlessSet();
  ASSERT_TRUE(platform::StartWindow(false, "Pulsewake test")) << platform::LastError();
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");

  struct Heard {
    double rmsDb;
    double peakDb;
  };
  auto hear = [&](const std::string& name, int volume) -> Heard {
    const int sound = platform::LoadSound((bgm + name + ".mp3").c_str());
    EXPECT_GE(sound, 0) << name;
    if (sound < 0) return {-999, -999};
    platform::SetSoundVolume(sound, volume);
    std::vector<int16_t> left;
    {
      Capture capture;
      EXPECT_EQ(platform::StartSound(sound, PlayType::Once), 0) << name;
      for (int waited = 0; waited < 60000 && platform::IsSoundPlaying(sound) == 1; waited += 5)
        SDL_Delay(5);
      EXPECT_EQ(platform::IsSoundPlaying(sound), 0) << name << " did not end";
      left = capture.Left();
    }
    // From the music's first sample to its last: the silence around it is the device's.
    size_t first = 0;
    size_t last = left.size();
    while (first < last && left[first] == 0) ++first;
    while (last > first && left[last - 1] == 0) --last;
    double sum = 0;
    int peak = 0;
    for (size_t i = first; i < last; ++i) {
      sum += static_cast<double>(left[i]) * left[i];
      peak = std::max(peak, std::abs(static_cast<int>(left[i])));
    }
    EXPECT_GT(last - first, 44100u * 20) << name << " played for at least 20 s";
    const double rms = std::sqrt(sum / std::max<size_t>(1, last - first)) / 32768.0;
    return {20 * std::log10(std::max(rms, 1e-9)), 20 * std::log10(std::max(peak, 1) / 32768.0)};
  };
  const Heard title = hear("title", 255);
  EXPECT_LE(title.peakDb, -1.0) << "title";
  for (const char* mission :
       {"game_easy", "game_normal", "game_hard", "game_extra", "game_cantclear"}) {
    const Heard m = hear(mission, 150);
    std::printf("heard: title %.2f dBFS RMS, %s at volume 150 %.2f dBFS RMS (peak %.2f dBFS)\n",
                title.rmsDb, mission, m.rmsDb, m.peakDb);
    EXPECT_NEAR(m.rmsDb, title.rmsDb, 3.0) << mission << " against the title";
    EXPECT_LE(m.peakDb, -1.0) << mission;
  }
  platform::ShutDown();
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
