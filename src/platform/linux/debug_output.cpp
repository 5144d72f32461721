// Linux has no debugger channel of its own: the abort's reason is on standard error already.
#include "platform/desktop/desktop_internal.h"

namespace platform::desktop {

void SendToDebugger(const char*) {}

}  // namespace platform::desktop
