/* Runs a program with the moment of its exec in PWB_EXEC_NS (CLOCK_MONOTONIC_RAW, shared by all
 * processes), so the program's first present can be timed from exec. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s program [args]\n", argv[0]);
    return 2;
  }
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC_RAW, &t);
  char value[32];
  snprintf(value, sizeof value, "%lld", (long long)t.tv_sec * 1000000000 + t.tv_nsec);
  setenv("PWB_EXEC_NS", value, 1);
  execvp(argv[1], argv + 1);
  perror("exec");
  return 127;
}
