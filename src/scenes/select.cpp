#include "scenes/select.h"

// Placeholder until the selection lands: the operations exist and draw nothing.
void ResetSelection() {}
void ResetSelectionRing(int) {}
void RunSelectScene() {}
const char* GetDifficultyLabel(int) { return ""; }
int GetSelectionRingRadius(int) { return 0; }
bool IsSelectionRingExpired(int) { return false; }
