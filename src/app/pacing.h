// Holds the main loop to 30 passes a second, in windows of 30 passes of at least 1000 ms each.
#pragma once

void ResetFramePacing();  // program start: no window begun yet
void StartFramePacing();  // first step of a pass
void FinishFramePacing();  // last step of a pass: sleeps to the pass's deadline

int GetWindowPasses();
int GetWindowStart();
