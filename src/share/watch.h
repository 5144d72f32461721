// Watching a recorded mission: the game goes straight into it, with its difficulty and random
// state, and the recorded clicks come in where the mouse enters the game, in the passes they were
// made in. The player's mouse does nothing until the result shows; from then on it plays again.
#pragma once

#include "share/record.h"

// Program start: nothing is watched (the mouse's own reset drops the stand-in that watching set).
void ResetWatching();
// Starts the mission from the next pass. The record must be sound (as UnpackRunLink gives it).
void StartWatching(const MissionRecord& record);
// The recorded mission is playing (or fading out): the player's mouse is not read. False again
// after StopWatching, or from the poll that hands the player the mouse back.
bool IsWatching();
// The viewer would rather play: the recorded mission (or its result) ends where it stands, without
// a result, and the title comes from the next pass, with the player's mouse read again.
void StopWatching();
