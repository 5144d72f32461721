/*
 * Reports an error on standard error, then in a box, and ends the process with status 1;
 * FatalOverrun only builds its message and passes it to FatalAbort.
 */
#include "app/fatal.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {
constexpr const char* kOverrunText = "バッファオーバーランの疑いがあるため、プロセスを終了します。";
}

void FatalAbort(const char* message) {
  const char* reason = platform::LastError();
  if (reason[0] != '\0') {
    std::fprintf(stderr, "Process Abort!\n%s\n(%s)\n", message, reason);
  } else {
    std::fprintf(stderr, "Process Abort!\n%s\n", message);
  }
  std::fflush(stderr);
  platform::ShowMessageBox("Process Abort!", message);
  platform::EndProcess(1);
}

void FatalOverrun(const char* tag) {
  char text[256];
  // A long tag is cut to fit.
  std::snprintf(text, sizeof text, "%s%s", kOverrunText, tag);
  FatalAbort(text);
}
