#include "mission/hud.h"

// Placeholder until the HUD lands.
void ResetHud() {}
void UpdateHudValues(int) {}
void UpdateUI() {}
float GetHudTime() { return 0.0f; }
int GetHudMarkerWidth() { return 7; }
int GetHudProgress() { return 0; }
int GetHudDistance() { return 0; }
int GetHudPhase() { return 0; }
