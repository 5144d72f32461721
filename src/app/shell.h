// The application shell: start-up, one pass of the main loop, shut-down.
#pragma once

// Full screen exactly when the one argument is byte for byte "full"; a window otherwise.
bool WantsFullScreen(int argc, const char* const* argv);

// Opens the window, seeds the random generator, shows the wait text, loads every asset and
// resets all scenes. Failures end the process through FatalAbort.
void StartGame(bool fullScreen);

// One pass of the main loop, one frame. False once the window has been closed.
bool RunPass();
// The pass between the event pump and the pacing sleep: what a frame costs, for measuring it.
void RunFrame();

void ShutDownGame();

// The whole program: start, passes until the window is closed, shut-down. Returns 0.
int RunGame(int argc, const char* const* argv);
