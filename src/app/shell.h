// The application shell: start-up, one pass of the main loop, shut-down.
#pragma once

// Opens the window, seeds the random generator, shows the wait text, loads every asset and
// resets all scenes. Failures end the process through FatalAbort.
void StartGame(bool fullScreen);

// One pass of the main loop, one frame. False once the window has been closed.
bool RunPass();
// The pass between the event pump and the pacing sleep: what a frame costs, for measuring it.
void RunFrame();

void ShutDownGame();

// One call of the platform's loop: a pass, and after the last one (the window closed) the
// shut-down, since on a page nothing after the loop runs. False once the game has shut down.
bool LoopPass();

// The whole program: start (full screen as the command line asks, see app/command_line.h), then
// the platform's loop of LoopPass until the window is closed. Returns 0 where the loop returns
// (not on a page, where the browser keeps the game running after main has gone).
int RunGame(int argc, const char* const* argv);
