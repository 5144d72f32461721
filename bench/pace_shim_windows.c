/* The Windows build's counterpart of pace_shim.c: loaded into the running game by
 * pace_launch_windows.exe, it stamps the same events on the game's main thread and writes the same
 * trace, so bench/pacing.py reads both alike.
 *
 * The program is one static executable (SDL inside), so only its calls into the system can be seen:
 * they are redirected through its import table. A clock reading is a QueryPerformanceCounter call
 * made from inside platform::GetMilliseconds (its place in the program comes from PWB_CLOCK_RVA,
 * "first end" in hex, found with nm by the caller); SDL's own readings of the same counter are left
 * alone. A sleep is a wait on a waitable timer the program made; what it asked for is the due time
 * it set. A present cannot be seen from outside here (SDL's renderer draws through interfaces, not
 * imports): since the pacing reads the clock once at the start of a 30-pass window and once at the
 * end of every pass, the end-of-pass reading is told apart by counting, and a present is stamped
 * just before it, as it happens in the pass. The first reading is the random seed's, which comes
 * before the start-up's one present.
 * The program's (and SDL's) requests for a finer system timer, timeBeginPeriod and timeEndPeriod,
 * are stamped too, from any thread. With PWB_REFUSE_HIGH_RESOLUTION=1 the shim refuses the
 * high-resolution timer as Windows before 10 1803 does, so the program's fallback can be seen.
 * Nothing in the program is changed. */
#include <windows.h>
#include <mmsystem.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* B and E: the system timer's resolution asked for and given back (any thread; value: the period
 * in ms). pacing.py passes over them. */
enum {
  EV_PRESENT = 'P',
  EV_TICKS = 'T',
  EV_SLEEP_IN = 'S',
  EV_SLEEP_OUT = 'W',
  EV_PERIOD_BEGIN = 'B',
  EV_PERIOD_END = 'E'
};

typedef struct {
  char type;
  int64_t ns;
  int64_t value;
  int64_t threadCpu;
  int64_t procCpu;
} Event;

#define MAX_EVENTS (1 << 20)
static Event events[MAX_EVENTS];
static volatile LONG eventCount; /* the next free slot; other threads add period events */
static int presents;
static int exitAfter;
static DWORD mainThread;
static uintptr_t clockLow, clockHigh;
static int64_t frequency;
static HANDLE timers[16];
static int timerCount;
static int64_t askedNs, armedAt;
static int timerFlagsRefused = -1;
static int readings;
static int windowPasses =
    -1; /* passes since the window's reading; -1: the next reading starts one */
static int dumped;

static int64_t CounterNs(int64_t c) {
  return c / frequency * 1000000000 + c % frequency * 1000000000 / frequency;
}

static int64_t NowNs(void) {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return CounterNs(c.QuadPart);
}

static int64_t FileTimeNs(FILETIME a, FILETIME b) {
  return ((int64_t)(((uint64_t)a.dwHighDateTime << 32) | a.dwLowDateTime) +
          (int64_t)(((uint64_t)b.dwHighDateTime << 32) | b.dwLowDateTime)) *
         100;
}

static int64_t ThreadCpu(void) {
  FILETIME c, e, k, u;
  return GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u) ? FileTimeNs(k, u) : 0;
}

static int64_t ProcCpu(void) {
  FILETIME c, e, k, u;
  return GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u) ? FileTimeNs(k, u) : 0;
}

static void AddAt(char type, int64_t value, int withProc, int64_t at) {
  LONG i = InterlockedIncrement(&eventCount) - 1;
  if (i >= MAX_EVENTS) return;
  Event* e = &events[i];
  e->type = type;
  e->value = value;
  e->ns = at;
  e->threadCpu = ThreadCpu();
  e->procCpu = withProc ? ProcCpu() : 0;
}

static void Dump(void) {
  if (dumped) return;
  dumped = 1;
  const char* path = getenv("PWB_TRACE");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "H 0\n");
  if (timerFlagsRefused >= 0)
    fprintf(f, "# high-resolution waitable timer %s\n", timerFlagsRefused ? "refused" : "accepted");
  const LONG n = eventCount < MAX_EVENTS ? eventCount : MAX_EVENTS;
  for (LONG i = 0; i < n; ++i) {
    const Event* e = &events[i];
    fprintf(f, "%c %lld %lld %lld %lld\n", e->type, (long long)e->ns, (long long)e->value,
            (long long)e->threadCpu, (long long)e->procCpu);
  }
  fclose(f);
}

static int InClock(void* address) {
  uintptr_t a = (uintptr_t)address;
  return a >= clockLow && a < clockHigh;
}

/* Whether the call came from the game's clock (directly or through a helper it calls). */
static int FromClock(void* returnAddress) {
  if (InClock(returnAddress)) return 1;
  void* frames[4];
  USHORT n = RtlCaptureStackBackTrace(1, 4, frames, NULL);
  for (USHORT i = 0; i < n; ++i) {
    if (InClock(frames[i])) return 1;
  }
  return 0;
}

static BOOL WINAPI HookQueryPerformanceCounter(LARGE_INTEGER* c) {
  BOOL r = QueryPerformanceCounter(c);
  if (!r || dumped) return r;
  DWORD self = GetCurrentThreadId();
  if ((mainThread == 0 || self == mainThread) && FromClock(__builtin_return_address(0))) {
    mainThread = self;
    const int64_t at = CounterNs(c->QuadPart);
    const int64_t ms = c->QuadPart / frequency * 1000 + c->QuadPart % frequency * 1000 / frequency;
    ++readings;
    if (readings == 1) {
      AddAt(EV_TICKS, ms & 0x7FFFFFFF, 0, at);
      AddAt(EV_PRESENT, 0, 1, at); /* the start-up's wait text follows the seed */
    } else if (windowPasses < 0 || windowPasses == 30) {
      windowPasses = 0;
      AddAt(EV_TICKS, ms & 0x7FFFFFFF, 0, at);
    } else {
      ++windowPasses;
      AddAt(EV_PRESENT, 0, 1, at - 1);
      AddAt(EV_TICKS, ms & 0x7FFFFFFF, 0, at);
      ++presents;
      if (exitAfter > 0 && presents >= exitAfter) {
        Dump();
        TerminateProcess(GetCurrentProcess(), 0);
      }
    }
  }
  return r;
}

static int refuseHighResolution;

static HANDLE WINAPI HookCreateWaitableTimerExW(LPSECURITY_ATTRIBUTES a, LPCWSTR name, DWORD flags,
                                                DWORD access) {
  HANDLE h;
  if ((flags & 2) && refuseHighResolution) {
    /* As Windows before 10 1803 answers the flag. */
    SetLastError(ERROR_INVALID_PARAMETER);
    h = NULL;
  } else {
    h = CreateWaitableTimerExW(a, name, flags, access);
  }
  if (flags & 2) timerFlagsRefused = h == NULL;
  if (h && timerCount < 16) timers[timerCount++] = h;
  return h;
}

static BOOL WINAPI HookSetWaitableTimer(HANDLE h, const LARGE_INTEGER* due, LONG period,
                                        PTIMERAPCROUTINE f, LPVOID arg, BOOL resume) {
  /* Relative due times (the program's): the timer runs out at armedAt + askedNs. */
  if (due && due->QuadPart < 0) {
    armedAt = NowNs();
    askedNs = -due->QuadPart * 100;
  }
  return SetWaitableTimer(h, due, period, f, arg, resume);
}

static int OurTimer(HANDLE h) {
  for (int i = 0; i < timerCount; ++i) {
    if (timers[i] == h) return 1;
  }
  return 0;
}

static DWORD WINAPI HookWaitForSingleObject(HANDLE h, DWORD ms) {
  /* The main thread is known from the game's first clock reading; without the clock's place
   * (PWB_CLOCK_RVA) every wait on the program's own timers counts. */
  int ours = !dumped && OurTimer(h) && (mainThread == 0 || GetCurrentThreadId() == mainThread);
  /* As on Linux, a sleep asks for the time from its start to the timer's end. */
  const int64_t at = NowNs();
  const int64_t left = armedAt + askedNs - at;
  if (ours) AddAt(EV_SLEEP_IN, left, 0, at);
  DWORD r = WaitForSingleObject(h, ms);
  if (ours) AddAt(EV_SLEEP_OUT, left, 1, NowNs());
  return r;
}

static CRITICAL_SECTION periodLock;

static UINT WINAPI HookTimeBeginPeriod(UINT period) {
  EnterCriticalSection(&periodLock);
  if (!dumped) AddAt(EV_PERIOD_BEGIN, period, 0, NowNs());
  LeaveCriticalSection(&periodLock);
  return timeBeginPeriod(period);
}

static UINT WINAPI HookTimeEndPeriod(UINT period) {
  EnterCriticalSection(&periodLock);
  if (!dumped) AddAt(EV_PERIOD_END, period, 0, NowNs());
  LeaveCriticalSection(&periodLock);
  return timeEndPeriod(period);
}

static void Redirect(const char* name, void* hook) {
  uint8_t* base = (uint8_t*)GetModuleHandleW(NULL);
  IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
  IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (IMAGE_IMPORT_DESCRIPTOR* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name;
       ++d) {
    if (!d->OriginalFirstThunk) continue;
    IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME* n = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
      if (strcmp((const char*)n->Name, name) != 0) continue;
      DWORD old;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      slots->u1.Function = (ULONG_PTR)hook;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
    }
  }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = f.QuadPart;
    const char* rva = getenv("PWB_CLOCK_RVA");
    if (rva) {
      unsigned long long lo = 0, hi = 0;
      if (sscanf(rva, "%llx %llx", &lo, &hi) == 2) {
        uintptr_t base = (uintptr_t)GetModuleHandleW(NULL);
        clockLow = base + lo;
        clockHigh = base + hi;
      }
    }
    const char* refuse = getenv("PWB_REFUSE_HIGH_RESOLUTION");
    refuseHighResolution = refuse && *refuse == '1';
    const char* stop = getenv("PWB_EXIT_AFTER_PRESENTS");
    if (stop) exitAfter = atoi(stop);
    Redirect("QueryPerformanceCounter", (void*)HookQueryPerformanceCounter);
    Redirect("CreateWaitableTimerExW", (void*)HookCreateWaitableTimerExW);
    Redirect("SetWaitableTimer", (void*)HookSetWaitableTimer);
    Redirect("WaitForSingleObject", (void*)HookWaitForSingleObject);
    InitializeCriticalSection(&periodLock);
    Redirect("timeBeginPeriod", (void*)HookTimeBeginPeriod);
    Redirect("timeEndPeriod", (void*)HookTimeEndPeriod);
  } else if (reason == DLL_PROCESS_DETACH) {
    Dump();
  }
  return TRUE;
}
