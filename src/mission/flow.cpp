#include "mission/flow.h"

// Placeholder until the mission lands: the operations exist and draw nothing.
namespace {
int difficulty = -1;
}
void ResetMission() { difficulty = -1; }
void RunMission() {}
void SetDifficulty(int d) { difficulty = d; }
int GetDifficulty() { return difficulty; }
void EndMission() {}
int GetCountdown() { return 0; }
int GetElapsedFrames() { return 0; }
bool IsMissionOver() { return false; }
int GetFadeFrames() { return 0; }
