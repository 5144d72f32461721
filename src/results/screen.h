// The result screen: outcome, clear time, moves, score and rank revealed one line a second.
#pragma once

void ResetResultScreen();  // part of ResetResults
void RunResultScene();

int GetRevealStep();
bool IsRevealStarted();  // the scene has run since the last reset
