/* Checks a dependency prefix end to end: the game's own PNG, MP3 and font load and
 * work through the statically linked SDL2 family. Usage: smoke DATA_DIR
 * Prints one line per library and "smoke: ok" last; exits non-zero on any failure. */
#include <stdio.h>
#include <stdlib.h>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

static int peak; /* loudest sample the mixer has produced so far */
static int mix_format;

static void measure_peak(void *udata, Uint8 *stream, int len) {
  (void)udata;
  if (mix_format == AUDIO_F32SYS) {
    const float *s = (const float *)stream;
    for (int i = 0; i < len / 4; ++i) {
      int v = (int)(SDL_fabs(s[i]) * 32767.0);
      if (v > peak) peak = v;
    }
  } else { /* AUDIO_S16SYS, what we ask for */
    const Sint16 *s = (const Sint16 *)stream;
    for (int i = 0; i < len / 2; ++i) {
      int v = s[i] < 0 ? -s[i] : s[i];
      if (v > peak) peak = v;
    }
  }
}

static int fail(const char *what, const char *why) {
  fprintf(stderr, "smoke: %s failed: %s\n", what, why);
  return 1;
}

/* Lets the mixer run for a while so the MP3 is actually decoded. */
static void pump_audio(void) {
#ifdef __EMSCRIPTEN__
  /* Node has no audio clock: the stand-in Web Audio context (smoke-node-audio.js)
     * calls SDL's processor directly, as a browser would every buffer. */
  EM_ASM({ globalThis.pulsewakePumpAudio(40); });
#else
  for (int i = 0; i < 300 && peak < 1000; ++i) SDL_Delay(10);
#endif
}

int main(int argc, char **argv) {
  const char *data = argc > 1 ? argv[1] : "data";
  char path[1024];

#ifndef __EMSCRIPTEN__
  /* No sound card is needed: the dummy driver still runs the mixer in real time. */
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return fail("SDL_Init", SDL_GetError());
  SDL_version v;
  SDL_GetVersion(&v);
  printf("SDL %d.%d.%d, audio driver %s\n", v.major, v.minor, v.patch, SDL_GetCurrentAudioDriver());

  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return fail("IMG_Init", IMG_GetError());
  SDL_snprintf(path, sizeof path, "%s/logo.png", data);
  SDL_Surface *img = IMG_Load(path);
  if (!img) return fail("IMG_Load", IMG_GetError());
  if (img->w <= 0 || img->h <= 0) return fail("IMG_Load", "empty picture");
  printf("SDL_image %d.%d.%d: %s %dx%d\n", IMG_Linked_Version()->major, IMG_Linked_Version()->minor,
         IMG_Linked_Version()->patch, path, img->w, img->h);
  SDL_FreeSurface(img);

  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) return fail("Mix_Init(MP3)", Mix_GetError());
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
    return fail("Mix_OpenAudio", Mix_GetError());
  int freq, channels;
  Uint16 format;
  Mix_QuerySpec(&freq, &format, &channels);
  mix_format = format;
  SDL_snprintf(path, sizeof path, "%s/bgm/title.mp3", data);
  Mix_Music *music = Mix_LoadMUS(path);
  if (!music) return fail("Mix_LoadMUS", Mix_GetError());
  if (Mix_GetMusicType(music) != MUS_MP3) return fail("Mix_LoadMUS", "not decoded as MP3");
  double seconds = Mix_MusicDuration(music);
  if (seconds <= 1.0) return fail("Mix_MusicDuration", "track too short");
  Mix_SetPostMix(measure_peak, NULL);
  if (Mix_PlayMusic(music, 1) != 0) return fail("Mix_PlayMusic", Mix_GetError());
  pump_audio();
  Mix_HaltMusic();
  Mix_SetPostMix(NULL, NULL);
  printf("SDL_mixer %d.%d.%d: %s %.2f s, decoders:", Mix_Linked_Version()->major,
         Mix_Linked_Version()->minor, Mix_Linked_Version()->patch, path, seconds);
  for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) printf(" %s", Mix_GetMusicDecoder(i));
  printf(", peak %d of 32767\n", peak);
  if (peak < 1000) return fail("MP3 playback", "the mixer produced (near) silence");
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  Mix_Quit();

  if (TTF_Init() != 0) return fail("TTF_Init", TTF_GetError());
  SDL_snprintf(path, sizeof path, "%s/smart_font.otf", data);
  TTF_Font *font = TTF_OpenFont(path, 32);
  if (!font) return fail("TTF_OpenFont", TTF_GetError());
  SDL_Color white = {255, 255, 255, 255};
  SDL_Surface *text = TTF_RenderUTF8_Blended(font, "Pulsewake", white);
  if (!text) return fail("TTF_RenderUTF8_Blended", TTF_GetError());
  int lit = 0; /* pixels the glyphs cover */
  for (int y = 0; y < text->h; ++y) {
    const Uint32 *row = (const Uint32 *)((const Uint8 *)text->pixels + y * text->pitch);
    for (int x = 0; x < text->w; ++x) lit += (row[x] >> 24) != 0;
  }
  printf("SDL_ttf %d.%d.%d: %s height %d, \"Pulsewake\" %dx%d, %d pixels inked\n",
         TTF_Linked_Version()->major, TTF_Linked_Version()->minor, TTF_Linked_Version()->patch,
         path, TTF_FontHeight(font), text->w, text->h, lit);
  if (lit < 50) return fail("TTF_RenderUTF8_Blended", "no glyphs drawn");
  SDL_FreeSurface(text);
  TTF_CloseFont(font);
  TTF_Quit();

  IMG_Quit();
  SDL_Quit();
  printf("smoke: ok\n");
  return 0;
}
