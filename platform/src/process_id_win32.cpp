/*
 * Returns the Win32 process ID as a 32-bit unsigned number.
 */
#include <windows.h>

#include "platform/process_id.h"

namespace tolvane::platform {

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

}  // namespace tolvane::platform
