#include <cerrno>
#include <cstring>

#include "system_error.h"

namespace tolvane::platform {

std::string system_error_text(unsigned long code) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  return text;
}

std::string last_system_error_text() { return system_error_text(static_cast<unsigned long>(errno)); }

}  // namespace tolvane::platform
