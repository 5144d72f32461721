// The difficulty selection: five labels, hover rings, and the click that starts the mission.
#pragma once

void ResetSelection();
void ResetSelectionRing(int index);
void RunSelectScene();

const char* GetDifficultyLabel(int index);  // "Easy" .. "CantClear"
int GetSelectionRingRadius(int index);
bool IsSelectionRingExpired(int index);
