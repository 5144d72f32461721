// What the desktop's shared files ask of each desktop target (platform/linux, platform/windows).
#pragma once

namespace platform::desktop {

// Hands a message to the system's debugger channel where it has one (Windows: a program with no
// console has no standard error to read); nothing where standard error already holds it.
void SendToDebugger(const char* text);

}  // namespace platform::desktop
