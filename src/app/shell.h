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

// The whole program: start (full screen as the command line asks, see app/command_line.h), passes
// until the window is closed, shut-down. Returns 0.
int RunGame(int argc, const char* const* argv);
