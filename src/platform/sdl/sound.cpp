// Streamed music on SDL_mixer's single music stream, with a volume and a playing state per handle.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace {

enum class Audio { NotTried, Open, Unavailable };
Audio audio = Audio::NotTried;
bool silentDriverForced = false;

struct Sound {
  Mix_Music* music;
  int volume;  // the game's 0..255
};
std::vector<Sound> sounds;
// The handle last started on the one music stream; only it can be playing.
int current = -1;
bool pausedForStandstill = false;

// A stop lets the music go over a few milliseconds instead of cutting it within one sample, which
// a listener hears as a click. The game sees the sound stopped at once; the mixer's thread fades
// the stream out, keeps it silent after, and the next pump halts it. `fade` is shared with the
// mixer's thread: this thread moves it from None to Running, that one from Running to Done, this
// one back to None only once the music is halted. `fadeLeft` belongs to whichever thread may move
// `fade` next.
constexpr int kStopFadeMs = 8;
constexpr double kPi = 3.14159265358979323846;  // M_PI is not standard C++
enum Fade { kNone, kRunning, kDone };
std::atomic<int> fade{kNone};
int fadeFrames = 0;  // the whole fade at the opened rate; 0 when the format cannot be faded
int fadeLeft = 0;
int openChannels = 2;

void SDLCALL FadeOutStream(int, void* stream, int length, void*) {
  if (fade.load() == kNone) return;
  auto* samples = static_cast<int16_t*>(stream);
  const int frames = length / static_cast<int>(sizeof(int16_t)) / openChannels;
  for (int i = 0; i < frames; ++i) {
    // A raised cosine from 1 to 0: no corner at either end of the fade.
    double gain = 0.0;
    if (fadeLeft > 0) {
      gain = 0.5 * (1.0 + std::cos(kPi * (fadeFrames - fadeLeft + 1) / (fadeFrames + 1)));
      --fadeLeft;
    }
    for (int c = 0; c < openChannels; ++c) {
      int16_t& v = samples[i * openChannels + c];
      v = static_cast<int16_t>(std::lround(v * gain));
    }
  }
  if (fadeLeft == 0) fade.store(kDone);
}

Uint32 fadeStartedAt = 0;  // SDL_GetTicks() of the stop

// A music started while a stopped one is still fading waits for the end of the fade (the mixer
// fades one buffer ahead, so at most about 50 ms) and starts at the next pump: replacing the
// stream at once would cut the old music off in one sample after all. The game sees it playing
// from the start call on.
int pending = -1;
bool pendingLoops = false;

Sound* Find(int sound) {
  if (sound < 0 || sound >= static_cast<int>(sounds.size())) return nullptr;
  return &sounds[sound];
}

bool Play(int sound, bool loop) {
  const Sound& s = sounds[sound];
  Mix_VolumeMusic(platform::sdl::MixerVolumeFor(s.volume));
  if (Mix_PlayMusic(s.music, loop ? -1 : 1) != 0) return false;
  Mix_VolumeMusic(platform::sdl::MixerVolumeFor(s.volume));
  return true;
}

// Halts the stream once a stopped music's fade has run out (at once when `now`, or when the
// mixer has not got to it for far longer than it should), then starts the music that waited.
void Settle(bool now) {
  if (audio != Audio::Open) return;
  const int f = fade.load();
  if (f == kRunning && !now && SDL_GetTicks() - fadeStartedAt < 250) return;
  if (f != kNone) {
    Mix_HaltMusic();
    fade.store(kNone);
  }
  if (pending >= 0) {
    const int sound = pending;
    pending = -1;
    if (!Play(sound, pendingLoops) && current == sound) current = -1;
  }
}

bool OpenMixer() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

namespace platform::sdl {

bool EnsureAudio() {
  if (audio != Audio::NotTried) return audio == Audio::Open;
  Mix_Init(MIX_INIT_MP3);
  bool open = OpenMixer();
  if (!open) {
    // No usable sound device (a machine without a sound card): SDL's silent driver still plays
    // in real time, so music ends when it should and the game keeps all its timing.
    SDL_SetHintWithPriority("SDL_AUDIODRIVER", "dummy", SDL_HINT_OVERRIDE);
    silentDriverForced = true;
    open = OpenMixer();
  }
  audio = open ? Audio::Open : Audio::Unavailable;
  if (open) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    fadeFrames = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 1 && format == AUDIO_S16SYS && channels > 0 &&
        Mix_RegisterEffect(MIX_CHANNEL_POST, FadeOutStream, nullptr, nullptr) != 0) {
      openChannels = channels;
      fadeFrames = rate * kStopFadeMs / 1000;
    }
  }
  return open;
}

// The game's volume scale is heard as loudness, which follows the logarithm of the amplitude. The
// mixer's gain is the fraction to the power 1.5: 255 is full, 150 (the missions' level) about -7 dB,
// and a fade that steps the value down evenly sounds like an even fade (each step a little more
// in decibels as it goes) instead of holding loud and then dropping away at the end, as a linear
// mapping would. A steeper curve would sink the missions' 150 below the title's 255 by more than
// the tracks' mastering can make up while keeping their peaks below -1 dBFS.
int MixerVolumeFor(int volume) {
  if (volume <= 0) return 0;
  if (volume >= 255) return MIX_MAX_VOLUME;
  const double fraction = volume / 255.0;
  const int mixed = static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(fraction, 1.5)));
  return std::max(1, mixed);  // a volume above 0 is never quite silent
}

void PauseMusicForStandstill() {
  if (audio != Audio::Open) return;
  Settle(true);  // music that was stopped must not come back when the game resumes
  if (Mix_PlayingMusic() && !Mix_PausedMusic()) {
    Mix_PauseMusic();
    pausedForStandstill = true;
  }
}

void ResumeMusicAfterStandstill() {
  if (pausedForStandstill) Mix_ResumeMusic();
  pausedForStandstill = false;
}

void SettleStoppedMusic() { Settle(false); }

void HaltAllSound() {
  if (audio != Audio::Open) return;
  Mix_HaltMusic();
  fade.store(kNone);
  pending = -1;
  current = -1;
  pausedForStandstill = false;
}

void ReleaseSounds() {
  if (audio == Audio::Open) {
    Mix_HaltMusic();
    fade.store(kNone);
  }
  pending = -1;
  for (Sound& s : sounds) Mix_FreeMusic(s.music);
  sounds.clear();
  current = -1;
  pausedForStandstill = false;
  if (audio == Audio::Open) Mix_CloseAudio();
  if (audio != Audio::NotTried) Mix_Quit();
  audio = Audio::NotTried;
  if (silentDriverForced) SDL_ResetHint("SDL_AUDIODRIVER");
  silentDriverForced = false;
}

}  // namespace platform::sdl

namespace platform {

int LoadSound(const char* path) {
  if (path == nullptr || !sdl::EnsureAudio()) return -1;
  Mix_Music* music = Mix_LoadMUS(sdl::DataPath(path).c_str());
  if (music == nullptr) return -1;
  sounds.push_back({music, 255});
  return static_cast<int>(sounds.size()) - 1;
}

int StartSound(int sound, PlayType type) {
  Sound* s = Find(sound);
  if (s == nullptr) return -1;
  // Starting a piece of music replaces whatever the stream played before.
  pausedForStandstill = false;
  pending = -1;
  const bool loop = type == PlayType::Loop;
  if (fade.load() == kRunning) {
    pending = sound;
    pendingLoops = loop;
    current = sound;
    return 0;
  }
  Settle(true);
  if (!Play(sound, loop)) {
    current = -1;
    return -1;
  }
  current = sound;
  return 0;
}

int StopSound(int sound) {
  if (Find(sound) == nullptr) return -1;
  // Another handle's music on the stream is none of this handle's business.
  if (sound == current) {
    if (pending == sound) {
      pending = -1;  // it never reached the stream; the music before it goes on fading
    } else if (fadeFrames > 0 && fade.load() == kNone && Mix_PlayingMusic() && !Mix_PausedMusic()) {
      fadeLeft = fadeFrames;
      fadeStartedAt = SDL_GetTicks();
      fade.store(kRunning);
    } else {
      Mix_HaltMusic();
    }
    current = -1;
  }
  return 0;
}

int IsSoundPlaying(int sound) {
  if (Find(sound) == nullptr) return -1;
  return sound == current && (pending == sound || Mix_PlayingMusic()) ? 1 : 0;
}

void SetSoundVolume(int sound, int volume) {
  Sound* s = Find(sound);
  if (s == nullptr) return;
  s->volume = std::clamp(volume, 0, 255);
  // A music waiting for the stream takes its volume when it starts.
  if (sound == current && pending != sound) Mix_VolumeMusic(sdl::MixerVolumeFor(s->volume));
}

}  // namespace platform
