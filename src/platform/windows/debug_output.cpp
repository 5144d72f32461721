// A windowed program has no standard error anyone sees: the debugger output (DebugView, a
// debugger's output pane) is where a reason can still be read.
#include <windows.h>

#include <string>

#include "platform/desktop/desktop_internal.h"

namespace platform::desktop {

void SendToDebugger(const char* text) {
  if (text == nullptr) return;
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 0) return;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], size);
  wide.back() = L'\n';  // the terminator's place: one message a line
  OutputDebugStringW(wide.c_str());
}

}  // namespace platform::desktop
