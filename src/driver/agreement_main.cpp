// pulsewake-agree: prints the figures of driver/agreement.h. Every target's build prints the same
// lines (tests/data/agreement.txt); a line that differs names what its arithmetic does differently.
#include <cstdio>

#include "driver/agreement.h"

int main(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: pulsewake-agree\n");
    return 2;
  }
  std::fputs(AgreementReport().c_str(), stdout);
  return 0;
}
