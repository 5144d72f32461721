/* Compares what two builds of SDL_mixer made of the same track played twice in a row
 * (pulsewake-probe music FILE 2 OUT.raw: 16-bit little-endian stereo from the first
 * music sample on).
 *
 *   pcm_compare REFERENCE.raw OTHER.raw [TOLERANCE]
 *
 * In each capture it finds where the second play starts: the track's decoded length L
 * in frames, and the loop seam (on a gapless decode the second play follows the first
 * without a frame in between, so frames [L, 2L) equal [0, L)). Then it compares the
 * first plays frame by frame. TOLERANCE (default 0) is how far OTHER's second play may
 * differ from its first, sample by sample. Prints one line:
 *   ref_frames=L other_frames=L max_diff=D differing=N level_db=X
 * (max_diff and differing over the samples of the shorter play; level_db is the other
 * capture's RMS level over the reference's, in dB). Exit 0 when both captures loop
 * seamlessly, 1 when either does not (the line says which), 2 on bad input. The
 * verdict on lengths and samples is the caller's. */
#define _USE_MATH_DEFINES
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  short *s; /* interleaved left, right */
  long frames;
} Pcm;

static int load(const char *path, Pcm *p) {
  FILE *f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "pcm_compare: cannot open %s\n", path);
    return 0;
  }
  fseek(f, 0, SEEK_END);
  long bytes = ftell(f);
  fseek(f, 0, SEEK_SET);
  p->frames = bytes / 4;
  p->s = malloc((size_t)(p->frames > 0 ? p->frames : 1) * 4);
  if (!p->s) {
    fclose(f);
    return 0;
  }
  size_t got = fread(p->s, 4, (size_t)p->frames, f);
  fclose(f);
  if ((long)got != p->frames) {
    fprintf(stderr, "pcm_compare: short read on %s\n", path);
    return 0;
  }
  /* little-endian on disk; this runs on little-endian hosts only */
  return 1;
}

static int tolerance; /* largest difference of a sample from itself a play later, for OTHER */

static int frameEq(const Pcm *p, long a, long b) {
  return abs(p->s[2 * a] - p->s[2 * b]) <= tolerance &&
         abs(p->s[2 * a + 1] - p->s[2 * b + 1]) <= tolerance;
}
static int frameZero(const Pcm *p, long a) { return p->s[2 * a] == 0 && p->s[2 * a + 1] == 0; }

/* The decoded length: the shift L at which the capture repeats itself exactly, i.e.
 * [L, 2L) equals [0, L). Returns 0 when there is none. */
static long loopLength(const Pcm *p) {
  long first = 0; /* first sounding frame: the search keys on it */
  while (first < p->frames && frameZero(p, first)) ++first;
  if (first == p->frames) return 0;
  for (long L = first + 1; 2 * L <= p->frames; ++L) {
    if (!frameEq(p, first, first + L)) continue;
    long i = 0;
    while (i < L && frameEq(p, i, i + L)) ++i;
    if (i == L) return L;
  }
  return 0;
}

/* In-place iterative radix-2 FFT; n a power of two; inverse without the 1/n. */
static void fft(double *re, double *im, long n, int inverse) {
  for (long i = 1, j = 0; i < n; ++i) {
    long bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      double t = re[i];
      re[i] = re[j];
      re[j] = t;
      t = im[i];
      im[i] = im[j];
      im[j] = t;
    }
  }
  for (long len = 2; len <= n; len <<= 1) {
    double ang = 2 * M_PI / (double)len * (inverse ? 1 : -1);
    double wr = cos(ang), wi = sin(ang);
    for (long i = 0; i < n; i += len) {
      double cr = 1, ci = 0;
      for (long k = 0; k < len / 2; ++k) {
        double ur = re[i + k], ui = im[i + k];
        double vr = re[i + k + len / 2] * cr - im[i + k + len / 2] * ci;
        double vi = re[i + k + len / 2] * ci + im[i + k + len / 2] * cr;
        re[i + k] = ur + vr;
        im[i + k] = ui + vi;
        re[i + k + len / 2] = ur - vr;
        im[i + k + len / 2] = ui - vi;
        double t = cr * wr - ci * wi;
        ci = cr * wi + ci * wr;
        cr = t;
      }
    }
  }
}

/* seam REFERENCE2.raw RECORDING.raw: where the track (the reference, a two-play capture
 * whose loop length is the track's length L) is heard in a recording of the game, and
 * how far its second play starts from where the first ended. A window of the track a
 * second in is located by normalised cross-correlation (the game plays the music at its
 * own volume, maybe under sound effects); its first match gives the first play's start
 * o1, the best match at least L/2 later the second play's start o2. Prints
 *   length=L first=o1 second=o2 seam_frames=o2-o1-L seam_ms=... gain_db=... corr=...
 * gain_db is the recording's level against the decode over the matched window. */
static int seam(const char *refPath, const char *recPath) {
  Pcm ref, rec;
  if (!load(refPath, &ref) || !load(recPath, &rec)) return 2;
  long L = loopLength(&ref);
  if (!L) {
    fprintf(stderr, "pcm_compare: %s does not loop seamlessly\n", refPath);
    return 2;
  }
  const long a = 44100, W = 16384; /* a window a second into the track */
  if (a + W > L || rec.frames < 2 * W) {
    fprintf(stderr, "pcm_compare: too short\n");
    return 2;
  }
  long n = 1;
  while (n < rec.frames + W) n <<= 1;
  double *xr = calloc((size_t)n, sizeof *xr), *xi = calloc((size_t)n, sizeof *xi);
  double *yr = calloc((size_t)n, sizeof *yr), *yi = calloc((size_t)n, sizeof *yi);
  double *energy = calloc((size_t)rec.frames + 1, sizeof *energy); /* prefix sums of x^2 */
  if (!xr || !xi || !yr || !yi || !energy) return 2;
  for (long i = 0; i < rec.frames; ++i) {
    xr[i] = (rec.s[2 * i] + rec.s[2 * i + 1]) * 0.5;
    energy[i + 1] = energy[i] + xr[i] * xr[i];
  }
  double refEnergy = 0;
  for (long i = 0; i < W; ++i) {
    yr[i] = (ref.s[2 * (a + i)] + ref.s[2 * (a + i) + 1]) * 0.5;
    refEnergy += yr[i] * yr[i];
  }
  fft(xr, xi, n, 0);
  fft(yr, yi, n, 0);
  for (long i = 0; i < n; ++i) { /* X * conj(Y): correlation of x against y */
    double r = xr[i] * yr[i] + xi[i] * yi[i], m = xi[i] * yr[i] - xr[i] * yi[i];
    xr[i] = r;
    xi[i] = m;
  }
  fft(xr, xi, n, 1);
  /* corr(p) = sum x[p+i] y[i] / sqrt(Ex(p) Ey): 1 where the recording is the track scaled */
  long best1 = -1, best2 = -1;
  double c1 = 0, c2 = 0;
  for (long p = 0; p + W <= rec.frames; ++p) {
    double ex = energy[p + W] - energy[p];
    if (ex <= 0) continue;
    double c = xr[p] / (double)n / sqrt(ex * refEnergy);
    if (best1 < 0) {
      if (c > 0.9) {
        best1 = p;
        c1 = c;
      }
    } else if (p < best1 + 4410) {
      if (c > c1) {
        best1 = p;
        c1 = c;
      }
    } else {
      break;
    }
  }
  if (best1 < 0) {
    printf("first=none\n");
    return 1;
  }
  for (long p = best1 + L / 2; p + W <= rec.frames; ++p) {
    double ex = energy[p + W] - energy[p];
    if (ex <= 0) continue;
    double c = xr[p] / (double)n / sqrt(ex * refEnergy);
    if (c > c2) {
      best2 = p;
      c2 = c;
    }
  }
  long o1 = best1 - a, o2 = best2 - a;
  double gain = 10 * log10((energy[best1 + W] - energy[best1]) / refEnergy);
  if (best2 < 0 || c2 < 0.9) {
    printf("length=%ld first=%ld second=none corr=%.4f gain_db=%.3f\n", L, o1, c1, gain);
    return 1;
  }
  printf(
      "length=%ld first=%ld second=%ld seam_frames=%ld seam_ms=%.3f corr=%.4f/%.4f gain_db=%.3f\n",
      L, o1, o2, o2 - o1 - L, (o2 - o1 - L) * 1000.0 / 44100.0, c1, c2, gain);
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "seam") == 0) return seam(argv[2], argv[3]);
  if (argc != 3 && argc != 4) {
    fprintf(stderr,
            "usage: %s REFERENCE.raw OTHER.raw [TOLERANCE] | seam REFERENCE2.raw RECORDING.raw\n",
            argv[0]);
    return 2;
  }
  Pcm ref, oth;
  if (!load(argv[1], &ref) || !load(argv[2], &oth)) return 2;
  long lr = loopLength(&ref);
  /* A decoder that rounds differently from Linux's may also round its second play a
     * little differently from its first: the same tolerance applies there. */
  tolerance = argc > 3 ? atoi(argv[3]) : 0;
  long lo = loopLength(&oth);
  tolerance = 0;
  /* Without a seamless loop, compare what there is: the whole capture, trailing
     * silence trimmed. */
  long nr = lr, no = lo;
  if (!nr) {
    nr = ref.frames;
    while (nr > 0 && frameZero(&ref, nr - 1)) --nr;
  }
  if (!no) {
    no = oth.frames;
    while (no > 0 && frameZero(&oth, no - 1)) --no;
  }
  long n = nr < no ? nr : no;
  long differing = 0;
  int maxDiff = 0;
  double er = 0, eo = 0;
  for (long i = 0; i < 2 * n; ++i) {
    int d = abs(ref.s[i] - oth.s[i]);
    if (d) ++differing;
    if (d > maxDiff) maxDiff = d;
    er += (double)ref.s[i] * ref.s[i];
    eo += (double)oth.s[i] * oth.s[i];
  }
  double db = (er > 0 && eo > 0) ? 10.0 * log10(eo / er) : -999.0;
  printf("ref_frames=%ld other_frames=%ld max_diff=%d differing=%ld level_db=%.4f%s%s\n", nr, no,
         maxDiff, differing, db, lr ? "" : " ref_loop=no", lo ? "" : " other_loop=no");
  return lr && lo ? 0 : 1;
}
