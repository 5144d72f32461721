// The character: walks 10 px a frame toward the last clicked point, with a crosshair on it.
#pragma once

void ResetPlayer();
void UpdatePlayer();  // first of the play steps; reads the previous frame's camera
// Whether this pass's UpdatePlayer took a click, and the cursor it aimed at (screen pixels,
// held within kCursorReach): what the mission's record keeps of the click.
bool GetClickTaken(int* x, int* y);
void DrawPlayer();

int GetPlayerX();  // integer parts, truncated toward zero
int GetPlayerY();
int GetMoveCount();

double GetPlayerPosX();  // the exact position
double GetPlayerPosY();
int GetTargetX();
int GetTargetY();
bool IsPlayerMoving();
