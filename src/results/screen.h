// The result screen: outcome, clear time, moves, score and rank revealed one line a second.
#pragma once

void ResetResultScreen();  // part of ResetResults
void RunResultScene();

int GetRevealStep();
int GetRevealStart();
