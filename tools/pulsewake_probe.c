/* pulsewake-probe: shows the data files exactly as the game's libraries see them.
 *
 *   pulsewake-probe png FILE OUT.rgba
 *       loads FILE with SDL_image and writes "W H\n" then W*H*4 bytes of
 *       R, G, B, A to OUT.rgba.
 *   pulsewake-probe music FILE PLAYS OUT.raw
 *       plays FILE PLAYS times in a row through SDL_mixer (Mix_PlayMusic with
 *       that count, as a looping game does) and writes what the mixer put out,
 *       16-bit signed little-endian stereo at 44100 Hz, from the mixer's first
 *       music sample to the end of the buffer in which the music stopped.
 *
 * Run it with SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=/dev/null and
 * SDL_DISKAUDIODELAY=0: the disk driver then pulls audio as fast as the
 * decoder makes it, so a minute of music takes a fraction of a second. The
 * samples are captured with a post-mix hook rather than from the disk file,
 * so the silence the device plays before the music starts is not recorded.
 *
 * The same source builds for Windows (run under Wine, SDL_DISKAUDIOFILE=NUL)
 * and for WebAssembly under Node, linked with --pre-js
 * tools/deps/smoke-node-audio.js: Node has no audio device, so the probe asks
 * the stand-in Web Audio context for buffers itself, as fast as they come.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

static FILE *capture;
static volatile int recording; /* set once the first music buffer is seen */
static volatile int finished; /* set in the first buffer after the music stopped */

static void SDLCALL postMix(void *udata, Uint8 *stream, int len) {
  (void)udata;
  if (finished) return;
  /* The audio lock is held here and SDL's mutexes are recursive, so asking
     * the mixer whether music plays is safe and sees this buffer's state. */
  int playing = Mix_PlayingMusic();
  if (!recording && playing) recording = 1;
  if (recording) {
    fwrite(stream, 1, (size_t)len, capture);
    if (!playing) finished = 1;
  }
}

static int probePng(const char *file, const char *out) {
  SDL_Surface *s = IMG_Load(file);
  if (!s) {
    fprintf(stderr, "pulsewake-probe: %s: %s\n", file, IMG_GetError());
    return 1;
  }
  SDL_Surface *c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0); /* bytes R,G,B,A */
  FILE *f = fopen(out, "wb");
  if (!c || !f) {
    fprintf(stderr, "pulsewake-probe: cannot convert %s or write %s\n", file, out);
    return 1;
  }
  fprintf(f, "%d %d\n", c->w, c->h);
  for (int y = 0; y < c->h; ++y)
    fwrite((Uint8 *)c->pixels + (size_t)y * c->pitch, 4, (size_t)c->w, f);
  fclose(f);
  SDL_FreeSurface(c);
  SDL_FreeSurface(s);
  return 0;
}

static int probeMusic(const char *file, int plays, const char *out) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) != 0) {
    fprintf(stderr, "pulsewake-probe: cannot open audio: %s\n", SDL_GetError());
    return 1;
  }
  capture = fopen(out, "wb");
  if (!capture) return 1;
  Mix_Music *m = Mix_LoadMUS(file);
  if (!m) {
    fprintf(stderr, "pulsewake-probe: %s: %s\n", file, Mix_GetError());
    return 1;
  }
  Mix_SetPostMix(postMix, NULL);
  if (Mix_PlayMusic(m, plays) != 0) {
    fprintf(stderr, "pulsewake-probe: cannot play %s: %s\n", file, Mix_GetError());
    return 1;
  }
  Uint32 t0 = SDL_GetTicks();
#ifdef __EMSCRIPTEN__
  /* No audio thread on the web: each pump runs SDL's audio callback directly. */
  while (!finished && SDL_GetTicks() - t0 < 60000) EM_ASM({ globalThis.pulsewakePumpAudio(16); });
#else
  while (!finished && SDL_GetTicks() - t0 < 60000) SDL_Delay(1);
#endif
  Mix_SetPostMix(NULL, NULL);
  int ok = finished;
  Mix_HaltMusic();
  Mix_FreeMusic(m);
  Mix_CloseAudio();
  fclose(capture);
  SDL_Quit();
  if (!ok) fprintf(stderr, "pulsewake-probe: %s did not finish playing in time\n", file);
  return ok ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "png") == 0) return probePng(argv[2], argv[3]);
  if (argc == 5 && strcmp(argv[1], "music") == 0)
    return probeMusic(argv[2], atoi(argv[3]), argv[4]);
  fprintf(stderr, "usage: %s png FILE OUT.rgba | music FILE PLAYS OUT.raw\n", argv[0]);
  return 2;
}
