// Decides each play frame whether the mission goes on: turnaround at the goal, clear back home,
// capture inside a pulse.
#pragma once

void ResetTurnaround();
bool IsTurnedAround();  // the mission phase: false heading right, true heading back
// Judges the player's position (its integer part) in play frame `elapsedFrames`.
void JudgeMission(int elapsedFrames);
