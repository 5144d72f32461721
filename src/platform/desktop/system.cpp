// The message box and the end of the process on a desktop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/desktop_internal.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

bool ShowMessageBox(const char* title, const char* text) {
  std::string report = std::string(title ? title : "") + ": " + (text ? text : "");
  if (LastError()[0] != '\0') report += std::string(" (") + LastError() + ")";
  desktop::SendToDebugger(report.c_str());
  // The box is the end of the game: nothing plays on under it.
  sdl::HaltAllSound();
  // A full-screen window would cover the box, and the user could not dismiss what they cannot see.
  if (sdl::FullScreen() && sdl::Window() != nullptr) SDL_HideWindow(sdl::Window());
  return SDL_ShowSimpleMessageBox(0, title ? title : "", text ? text : "", nullptr) == 0;
}

void EndProcess(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
