// Decides each play frame whether the mission goes on: turnaround at the goal, clear back home,
// capture inside a pulse.
#pragma once

void ResetTurnaround();
int IsTurnedAround();  // the mission phase: 0 heading right, 1 heading back
void JudgeMission(int elapsedFrames);
