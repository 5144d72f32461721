// What the tools that draw the game's own screens share: their counts read from the command line,
// and the scene's next pass read back from the SDL platform into a PNG.
#pragma once

namespace scene_shot {

// A whole number in [low, high], all of `text`.
bool ReadCount(const char* text, int low, int high, int* out);

// Draws the current scene's next pass and saves it, before it is presented, as `path`; says why on
// standard error, after `tool`'s name, where it cannot.
bool SaveNextPass(const char* tool, const char* path);

}  // namespace scene_shot
