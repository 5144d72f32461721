/*
 * Scans past the program name in a raw command line and compares the rest exactly, using argv only
 * when the raw text is null.
 */
#include "app/command_line.h"

#include <cstring>

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char* CommandLineText(const char* raw) {
  const char* p = raw;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    // An unclosed quote leaves p on the terminator, which must not be stepped over.
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && !IsBlankOrTab(*p)) ++p;
  }
  while (IsBlankOrTab(*p)) ++p;
  return p;
}

bool IsFullScreenText(const char* text) { return std::strcmp(text, "full") == 0; }

bool WantsFullScreen(const char* rawCommandLine, int argc, const char* const* argv) {
  if (rawCommandLine != nullptr) return IsFullScreenText(CommandLineText(rawCommandLine));
  return argc == 2 && IsFullScreenText(argv[1]);
}
