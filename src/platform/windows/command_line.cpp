// Windows keeps the command line as one text (the C runtime's words are its guess at splitting it);
// the game reads the switch from that text.
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace {

std::string utf8;
bool converted = false;

}  // namespace

namespace platform {

const char* RawCommandLine() {
  if (!converted) {
    converted = true;
    const wchar_t* wide = GetCommandLineW();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
      utf8.resize(static_cast<size_t>(size));
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], size, nullptr, nullptr);
      utf8.resize(static_cast<size_t>(size) - 1);  // the converted terminator
    }
  }
  return utf8.c_str();
}

}  // namespace platform
