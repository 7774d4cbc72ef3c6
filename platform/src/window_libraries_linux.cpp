/*
 * Nothing is pinned here, so the call simply reports success.
 */
#include "platform/window_libraries.h"

namespace tolvane::platform {

bool keep_window_libraries_loaded() { return true; }

}  // namespace tolvane::platform
