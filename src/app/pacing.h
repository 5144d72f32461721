// Holds the main loop to 30 passes a second, in spans of 30 passes (a "second") of at least
// 1000 ms each.
#pragma once

void ResetFramePacing();  // program start: no second begun yet
void StartFramePacing();  // first step of a pass
// Last step of a pass: waits for the pass's deadline through platform::SleepMilliseconds, which
// sleeps on a desktop and, on a page, sets when the loop runs the next pass.
void FinishFramePacing();

int GetSecondPasses();  // passes begun in the current second: 1..30, 0 before the first
int GetSecondStart();  // the clock's reading when the current second began
