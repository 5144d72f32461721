// Pieces of a play frame for tests that drive the mission's modules one by one.
#pragma once

#include "mission/pulses.h"

namespace test {

// The mouse poll, then the player and camera steps of a play frame, without pulses or judge.
void WalkFrame(int buttons = 0, int x = 0, int y = 0);
// The character back at its start, the camera at 0, no button held.
void RestartWalk();
// An active pulse record.
PulseRecord MakePulse(int x, int y, int radius);

}  // namespace test

namespace test {

// Clicks at a field point (through the screen the camera shows) and walks until it stands.
void WalkToField(int fx, int fy);
// Brings the character's integer x to exactly `x` by clicks, as a player would: along y 240 in
// screen-sized legs to the multiple of 10 at or below x (10-px steps from 40 land on them), then
// one slanted step whose x part carries it to x + 0.5.
void PlacePlayerAt(int x);

}  // namespace test
