/*
 * Loads the game's pictures, music and fonts into one table of platform handles and serves them
 * through plain getters. LoadAssets fills the table once; until then every getter returns -1.
 * Pictures and tracks are stored as the platform returns them, unchecked, while a font failure
 * ends the process through FatalAbort.
 */
#include "assets/assets.h"

#include "app/fatal.h"
#include "platform/platform.h"

namespace {

struct AssetTable {
  int imageLogo = -1;
  int imageCharacter = -1;
  int imageCrosshair = -1;
  int imageGrid = -1;
  int musicTitle = -1;
  int musicEasy = -1;
  int musicNormal = -1;
  int musicHard = -1;
  int musicExtra = -1;
  int musicCantClear = -1;
  int fontLarge = -1;
  int fontMedium = -1;
  int fontSmall = -1;
};

AssetTable table;

void RegisterFontFile(const char* path) {
  // A leading '/' stands for "no file", so project font paths must be relative: an absolute path
  // would be skipped silently.
  if (path[0] == '/') return;
  if (platform::RegisterFontFile(path) <= 0) FatalAbort("フォントの読込に失敗しました。");
}

}  // namespace

int LoadFont(const char* path, int size) {
  RegisterFontFile(path);
  // Takes only a size, not a face, so the font file has to be registered before this call.
  const int font = platform::CreateFontFace(size);
  if (font == -1) FatalAbort("フォントの作成に失敗しました。");
  return font;
}

void LoadAssets() {
  table.imageGrid = platform::LoadPicture("data/img/grid.png");
  table.imageLogo = platform::LoadPicture("data/logo.png");
  table.imageCharacter = platform::LoadPicture("data/img/character.png");
  table.imageCrosshair = platform::LoadPicture("data/img/crosshair.png");
  table.musicTitle = platform::LoadSound("data/bgm/title.mp3");
  table.musicEasy = platform::LoadSound("data/bgm/game_easy.mp3");
  table.musicNormal = platform::LoadSound("data/bgm/game_normal.mp3");
  table.musicHard = platform::LoadSound("data/bgm/game_hard.mp3");
  table.musicExtra = platform::LoadSound("data/bgm/game_extra.mp3");
  table.musicCantClear = platform::LoadSound("data/bgm/game_cantclear.mp3");
  // Fonts come last: only the first call names the file, the other two reuse its face.
  table.fontLarge = LoadFont("data/smart_font.otf", 50);
  // Depends on the call above having registered the face; moved ahead of it, this would ask for a
  // font with none registered here.
  table.fontMedium = LoadFont("/", 25);
  table.fontSmall = LoadFont("/", 15);
}

// Callers may get -1 from the picture and music getters and must cope with it.
int GetImageLogo() { return table.imageLogo; }
int GetImageCharacter() { return table.imageCharacter; }
int GetImageCrosshair() { return table.imageCrosshair; }
int GetImageGrid() { return table.imageGrid; }
int GetMusicTitle() { return table.musicTitle; }
int GetMusicEasy() { return table.musicEasy; }
int GetMusicNormal() { return table.musicNormal; }
int GetMusicHard() { return table.musicHard; }
int GetMusicExtra() { return table.musicExtra; }
int GetMusicCantClear() { return table.musicCantClear; }
int GetFontLarge() { return table.fontLarge; }
int GetFontMedium() { return table.fontMedium; }
int GetFontSmall() { return table.fontSmall; }
