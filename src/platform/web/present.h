// The page's own showing of the picture (present.cpp), as its loop and layout drive it.
#pragma once

namespace platform::sdl {

// Puts the latest picture a pass drew on the canvas, if the canvas has not taken it yet: the loop
// calls it first in every frame callback, standing still or not.
void ShowPendingPicture();
// The latest picture to be put on the canvas again at the next frame callback: a resized canvas
// is cleared, and a game standing still draws no new one.
void ShowPictureAgain();

}  // namespace platform::sdl
