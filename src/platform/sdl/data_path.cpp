// Where the game's data files are. The rules name them "data/..." from the working folder, as the
// game has always run; started from anywhere else (a shortcut without a start folder, a file
// manager, another directory), the `data` folder beside the executable is the one meant.
#include <SDL.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/sdl/sdl_internal.h"

namespace {

bool IsFolder(const std::string& utf8Path) {
  std::error_code error;
  // u8path: the base path is UTF-8, which a Windows narrow path would misread.
  return std::filesystem::is_directory(std::filesystem::u8path(utf8Path), error);
}

// "" (the working folder) or the executable's folder, ending in its separator. Looked at for each
// file: a handful of loads at start-up.
std::string DataRoot() {
  if (IsFolder("data")) return std::string();
  std::string beside;
  if (char* base = SDL_GetBasePath()) {
    beside = base;
    SDL_free(base);
  }
  if (!beside.empty() && IsFolder(beside + "data")) return beside;
  return std::string();  // neither: the paths as given, and the loads fail as they always did
}

bool IsRelative(const char* path) {
  if (path[0] == '/' || path[0] == '\\') return false;
  // "C:..." on Windows.
  return !(((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':');
}

}  // namespace

namespace platform::sdl {

std::string DataPath(const char* path) {
  if (path == nullptr) return std::string();
  if (!IsRelative(path)) return path;
  return DataRoot() + path;
}

}  // namespace platform::sdl
