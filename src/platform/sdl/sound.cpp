// Streamed music on SDL_mixer's single music stream, with a volume and a playing state per handle.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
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

Sound* Find(int sound) {
  if (sound < 0 || sound >= static_cast<int>(sounds.size())) return nullptr;
  return &sounds[sound];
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
  return open;
}

// The game's volume scale is heard as loudness, which follows the logarithm of the amplitude.
// Squaring the fraction is a -40 dB-per-decade curve: 255 is full, 150 is about -9 dB, and a fade
// that steps the value down evenly sounds like an even fade instead of holding loud and then
// dropping away at the end, as a linear mapping would.
int MixerVolumeFor(int volume) {
  if (volume <= 0) return 0;
  if (volume >= 255) return MIX_MAX_VOLUME;
  const double fraction = volume / 255.0;
  const int mixed = static_cast<int>(std::lround(MIX_MAX_VOLUME * fraction * fraction));
  return std::max(1, mixed);  // a volume above 0 is never quite silent
}

void PauseMusicForStandstill() {
  if (audio != Audio::Open) return;
  if (Mix_PlayingMusic() && !Mix_PausedMusic()) {
    Mix_PauseMusic();
    pausedForStandstill = true;
  }
}

void ResumeMusicAfterStandstill() {
  if (pausedForStandstill) Mix_ResumeMusic();
  pausedForStandstill = false;
}

void ReleaseSounds() {
  if (audio == Audio::Open) Mix_HaltMusic();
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
  Mix_Music* music = Mix_LoadMUS(path);
  if (music == nullptr) return -1;
  sounds.push_back({music, 255});
  return static_cast<int>(sounds.size()) - 1;
}

int StartSound(int sound, PlayType type) {
  Sound* s = Find(sound);
  if (s == nullptr) return -1;
  // Starting a piece of music replaces whatever the stream played before.
  pausedForStandstill = false;
  Mix_VolumeMusic(sdl::MixerVolumeFor(s->volume));
  if (Mix_PlayMusic(s->music, type == PlayType::Loop ? -1 : 1) != 0) {
    current = -1;
    return -1;
  }
  Mix_VolumeMusic(sdl::MixerVolumeFor(s->volume));
  current = sound;
  return 0;
}

int StopSound(int sound) {
  if (Find(sound) == nullptr) return -1;
  // Another handle's music on the stream is none of this handle's business.
  if (sound == current) {
    Mix_HaltMusic();
    current = -1;
  }
  return 0;
}

int IsSoundPlaying(int sound) {
  if (Find(sound) == nullptr) return -1;
  return sound == current && Mix_PlayingMusic() ? 1 : 0;
}

void SetSoundVolume(int sound, int volume) {
  Sound* s = Find(sound);
  if (s == nullptr) return;
  s->volume = std::clamp(volume, 0, 255);
  if (sound == current) Mix_VolumeMusic(sdl::MixerVolumeFor(s->volume));
}

}  // namespace platform
