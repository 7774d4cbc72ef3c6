#pragma once
// The system's own short text for an error code (errno on Linux, a Win32 or Winsock code on Windows).

#include <string>

namespace tolvane::platform {

std::string system_error_text(unsigned long code);

// The text of errno on Linux, of GetLastError() on Windows.
std::string last_system_error_text();

}  // namespace tolvane::platform
