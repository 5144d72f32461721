// Every picture, track and font of the game, loaded once before the first pass and only read after.
#pragma once

// Loads the whole table in its fixed order. A picture or track that fails to load leaves -1 and
// the game runs without it; a font that fails ends the program.
void LoadAssets();

// Registers the font file (a path starting with '/' means the face is registered already) and
// creates a font `size` pixels high from it.
int LoadFont(const char* path, int size);

int GetImageLogo();
int GetImageCharacter();
int GetImageCrosshair();
int GetImageGrid();
int GetMusicTitle();
int GetMusicEasy();
int GetMusicNormal();
int GetMusicHard();
int GetMusicExtra();
int GetMusicCantClear();
int GetFontLarge();  // 50 px
int GetFontMedium();  // 25 px
int GetFontSmall();  // 15 px
