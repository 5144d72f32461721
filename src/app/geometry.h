// The sizes the game is laid out by: the drawing area every scene draws on, the field the mission
// walks, and how far from the drawing area a cursor is taken.
#pragma once

#include "platform/platform.h"

// The drawing area, in game pixels, whatever the size of the window or screen it is shown on.
constexpr int kScreenWidth = platform::kPictureWidth;
constexpr int kScreenHeight = platform::kPictureHeight;

// The mission's field: from the start zone's left edge to the goal zone's right edge, and exactly
// one screen high, so the camera only ever moves sideways.
constexpr int kFieldWidth = 5920;
constexpr int kFieldHeight = kScreenHeight;
// The start zone at the field's left end and the goal zone at its right end.
constexpr int kZoneWidth = 80;

// The farthest from the drawing area's corner, on either axis, that a cursor counts where the
// character walks (the player holds it there; a recording may not hold more). Far beyond any
// screen, and far enough from the int limits that a cursor plus any field position cannot overflow.
constexpr int kCursorReach = 1000000;
