// The single way the game stops on an unrecoverable error.
#pragma once

// Shows `message` in a box titled "Process Abort!" with one OK button (and on standard error, with
// the platform's own reason where it has one, since no box can be seen without a display) and ends
// the process with status 1: on a desktop once the box has been dismissed; on a page at once,
// with the box left over the stopped game until the player dismisses it.
[[noreturn]] void FatalAbort(const char* message);

// FatalAbort with the range-guard text followed by `tag`, e.g. "(from main)".
[[noreturn]] void FatalOverrun(const char* tag);
