// The application shell: start-up, the main loop's step, shut-down. The loop's levels, outermost
// first: RunGame, StepOrShutDown (one call of the platform's loop), PumpFrameAndWait (events,
// frame, pacing), UpdateAndPresentFrame (the frame alone).
#pragma once

// Opens the window, seeds the random generator, shows the wait text, loads every asset and
// resets all scenes. Failures end the process through FatalAbort.
void StartGame(bool fullScreen);

// One pass of the main loop: the event pump, one frame, and the pacing wait. False once the
// window has been closed.
bool PumpFrameAndWait();
// The frame between the event pump and the pacing wait: input, the scene, the present. What a
// frame costs, for measuring it.
void UpdateAndPresentFrame();

void ShutDownGame();

// One call of the platform's loop: a pass, and after the last one (the window closed) the
// shut-down, since on a page nothing after the loop runs. False once the game has shut down.
bool StepOrShutDown();

// The whole program: start (full screen as the command line asks, see app/command_line.h), then
// the platform's loop of StepOrShutDown until the window is closed. Returns 0 where the loop
// returns (not on a page, where the browser keeps the game running after main has gone).
int RunGame(int argc, const char* const* argv);
