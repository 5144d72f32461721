// The head-up display: time, phase, progress track and the distance still to go.
#pragma once

void ResetHud();
void UpdateHudValues(int elapsedFrames);  // once per play frame
void UpdateUI();  // draws the HUD, every mission frame

float GetHudTime();
int GetHudMarkerWidth();
int GetHudProgress();
int GetHudDistance();
int GetHudPhase();
