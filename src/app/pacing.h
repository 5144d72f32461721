// Holds the main loop to 30 passes a second, in windows of 30 passes of at least 1000 ms each.
#pragma once

void ResetFramePacing();  // program start: no window begun yet
void StartFramePacing();  // first step of a pass
// Last step of a pass: waits for the pass's deadline through platform::SleepMilliseconds, which
// sleeps on a desktop and, on a page, sets when the loop runs the next pass.
void FinishFramePacing();

int GetWindowPasses();
int GetWindowStart();
