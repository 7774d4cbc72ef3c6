#include "platform/console.h"

namespace tolvane::platform {

// A Linux program always has the standard streams its parent gave it.
void attach_parent_console() {}

}  // namespace tolvane::platform
