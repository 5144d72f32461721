#include "mission/judge.h"

// Placeholder until the judge lands.
void ResetTurnaround() {}
int IsTurnedAround() { return 0; }
void JudgeMission(int) {}
