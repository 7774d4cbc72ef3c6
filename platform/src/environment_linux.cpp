/*
 * Looks up an environment variable, giving nothing both when it is unset and when its value is not
 * valid UTF-8.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "base/utf8.h"

namespace tolvane::platform {

std::optional<std::string> environment_variable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace tolvane::platform
