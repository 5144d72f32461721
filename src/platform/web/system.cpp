// The message box and the end of the process on a page: the page's own dialog, and a game that
// stops for good with its last frame left on the canvas.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform {

bool ShowMessageBox(const char* title, const char* text) {
  // The page shows it (index.html's pulsewakeMessageBox); a bare page without one gets alert().
  // Nothing on a page can wait for the OK without stopping the browser, so this returns at once.
  return EM_ASM_INT(
             {
               var title = UTF8ToString($0);
               var text = UTF8ToString($1);
               if (typeof Module.pulsewakeMessageBox === 'function') {
                 Module.pulsewakeMessageBox(title, text);
               } else {
                 alert(title + '\n\n' + text);
               }
               return 1;
             },
             title ? title : "", text ? text : "") != 0;
}

void EndProcess(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  emscripten_cancel_main_loop();
  // The sound device's callback would keep the music playing after the game has stopped.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EM_ASM(
      {
        if (typeof Module.pulsewakeEnded === 'function') Module.pulsewakeEnded($0);
      },
      status);
  emscripten_force_exit(status);
}

}  // namespace platform
