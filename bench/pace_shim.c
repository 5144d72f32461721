/* Preloaded into the real game (or the bare window) to see its passes from outside: it stamps
 * every present, every sleep and every clock reading the program itself makes on its main thread
 * (clock_gettime on CLOCK_MONOTONIC and clock_nanosleep, which the game's clock and sleep call;
 * SDL's own clock, which the game also reads for other ends, is left alone), and writes them out
 * when the process ends.
 * Nothing in the program is changed. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { EV_PRESENT = 'P', EV_TICKS = 'T', EV_SLEEP_IN = 'S', EV_SLEEP_OUT = 'W' };

typedef struct {
  char type;
  int64_t ns; /* CLOCK_MONOTONIC, the clock the game counts on */
  int64_t value; /* milliseconds read, or the sleep asked for in ns */
  int64_t threadCpu; /* main thread's CPU time */
  int64_t procCpu; /* the whole process's CPU time (at presents only) */
} Event;

#define MAX_EVENTS (1 << 20)
static Event events[MAX_EVENTS];
static int eventCount;
static uintptr_t exeLow, exeHigh;
static int presents;

typedef int (*ClockGettime)(clockid_t, struct timespec*);
static ClockGettime RealClockGettime(void) {
  static ClockGettime real;
  if (!real) real = (ClockGettime)dlsym(RTLD_NEXT, "clock_gettime");
  return real;
}

static int64_t Now(clockid_t c) {
  struct timespec t;
  RealClockGettime()(c, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int MainThread(void) { return syscall(SYS_gettid) == getpid(); }

static int FromProgram(void* ret) {
  uintptr_t a = (uintptr_t)ret;
  return a >= exeLow && a < exeHigh;
}

/* `at` is the moment of the event on CLOCK_MONOTONIC, read before anything else. */
static void AddAt(char type, int64_t value, int withProc, int64_t at) {
  if (eventCount >= MAX_EVENTS) return;
  Event* e = &events[eventCount++];
  e->type = type;
  e->value = value;
  e->ns = at;
  e->threadCpu = Now(CLOCK_THREAD_CPUTIME_ID);
  e->procCpu = withProc ? Now(CLOCK_PROCESS_CPUTIME_ID) : 0;
}

static void Add(char type, int64_t value, int withProc) {
  AddAt(type, value, withProc, Now(CLOCK_MONOTONIC));
}

static int FindExe(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* ph = &info->dlpi_phdr[i];
    if (ph->p_type != PT_LOAD) continue;
    uintptr_t lo = info->dlpi_addr + ph->p_vaddr, hi = lo + ph->p_memsz;
    if (exeLow == 0 || lo < exeLow) exeLow = lo;
    if (hi > exeHigh) exeHigh = hi;
  }
  return 1; /* the first object is the program */
}

static long StatusKb(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t n = strlen(field);
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, field, n) == 0) kb = atol(line + n + 1);
  }
  fclose(f);
  return kb;
}

static void Dump(void) {
  const char* path = getenv("PWB_TRACE");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "H %ld\n", StatusKb("VmHWM"));
  const char* exec = getenv("PWB_EXEC_NS");
  if (exec) fprintf(f, "E %s\n", exec);
  for (int i = 0; i < eventCount; ++i) {
    const Event* e = &events[i];
    fprintf(f, "%c %lld %lld %lld %lld\n", e->type, (long long)e->ns, (long long)e->value,
            (long long)e->threadCpu, (long long)e->procCpu);
  }
  fclose(f);
}

__attribute__((constructor)) static void Start(void) { dl_iterate_phdr(FindExe, NULL); }
__attribute__((destructor)) static void Stop(void) { Dump(); }

void SDL_RenderPresent(SDL_Renderer* r) {
  static void (*real)(SDL_Renderer*);
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(r);
  if (!MainThread()) return;
  Add(EV_PRESENT, 0, 1);
  ++presents;
  /* Start-up runs stop after the wanted present: the peak memory is read, the trace written. */
  const char* stop = getenv("PWB_EXIT_AFTER_PRESENTS");
  if (stop && presents >= atoi(stop)) {
    Dump();
    _exit(0);
  }
}

/* The game's own millisecond clock: CLOCK_MONOTONIC in ms, held in 31 bits. */
int clock_gettime(clockid_t c, struct timespec* t) {
  int r = RealClockGettime()(c, t);
  if (r == 0 && c == CLOCK_MONOTONIC && MainThread() && FromProgram(__builtin_return_address(0))) {
    /* Stamped with the reading itself: a stamp taken after it could lag it on a busy machine. */
    int64_t ms = (int64_t)t->tv_sec * 1000 + t->tv_nsec / 1000000;
    AddAt(EV_TICKS, ms & 0x7FFFFFFF, 0, (int64_t)t->tv_sec * 1000000000 + t->tv_nsec);
  }
  return r;
}

/* The game's sleep: to an absolute deadline on CLOCK_MONOTONIC (or for a span). */
int clock_nanosleep(clockid_t c, int flags, const struct timespec* until, struct timespec* rest) {
  typedef int (*Real)(clockid_t, int, const struct timespec*, struct timespec*);
  static Real real;
  if (!real) real = (Real)dlsym(RTLD_NEXT, "clock_nanosleep");
  int ours = MainThread() && FromProgram(__builtin_return_address(0));
  int64_t asked = (int64_t)until->tv_sec * 1000000000 + until->tv_nsec;
  if (ours && (flags & TIMER_ABSTIME)) asked -= Now(c);
  if (ours) Add(EV_SLEEP_IN, asked, 0);
  int r = real(c, flags, until, rest);
  if (ours) Add(EV_SLEEP_OUT, asked, 1);
  return r;
}
