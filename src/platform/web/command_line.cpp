// A page has no command line.
#include "platform/platform.h"

namespace platform {

const char* RawCommandLine() { return nullptr; }

}  // namespace platform
