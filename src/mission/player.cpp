#include "mission/player.h"

// Placeholder until the player lands.
void ResetPlayer() {}
void UpdatePlayer() {}
void DrawPlayer() {}
int GetPlayerX() { return 40; }
int GetPlayerY() { return 240; }
int GetMoveCount() { return 0; }
double GetPlayerPosX() { return 40.0; }
double GetPlayerPosY() { return 240.0; }
int GetTargetX() { return 40; }
int GetTargetY() { return 240; }
bool IsPlayerMoving() { return false; }
