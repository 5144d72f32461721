// Linux hands a program its words only; the shell has already split and unquoted them.
#include "platform/platform.h"

namespace platform {

const char* RawCommandLine() { return nullptr; }

}  // namespace platform
