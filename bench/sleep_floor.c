/* The floor for the pacing figures: what this machine's scheduler allows at the moment. A bare
 * loop that sleeps to an absolute deadline 30 times a second (1000/30 ms apart, on CLOCK_MONOTONIC,
 * with the least timer slack) and does nothing else, run beside the game for the same seconds.
 * How late each wake-up comes is the least a pass's end can be late by; the game's own overshoot
 * is read against it.
 *   pulsewake-bench-sleep-floor SECONDS   prints "FLOOR <n> <median ms> <p99 ms> <max ms>" */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <time.h>

static int64_t Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int Compare(const void* a, const void* b) {
  int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? atoi(argv[1]) : 10;
  const int n = seconds * 30;
  if (n <= 0) return 2;
  int64_t* late = malloc(sizeof(int64_t) * (size_t)n);
  if (!late) return 1;
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const int64_t start = Now();
  for (int k = 1; k <= n; ++k) {
    const int64_t deadline = start + (int64_t)k * 1000000000 / 30;
    const struct timespec until = {(time_t)(deadline / 1000000000), (long)(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) != 0) {
    }
    late[k - 1] = Now() - deadline;
  }
  qsort(late, (size_t)n, sizeof late[0], Compare);
  printf("FLOOR %d %.3f %.3f %.3f\n", n, late[n / 2] / 1e6, late[(int)(0.99 * n)] / 1e6,
         late[n - 1] / 1e6);
  free(late);
  return 0;
}
