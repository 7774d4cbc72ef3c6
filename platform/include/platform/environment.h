#pragma once
// The process environment, read anew at every call, and the seam through which code that reads it
// lets tests hand in their own values without changing the process's.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::platform {

// The value of a variable when it is set and is text; none otherwise.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The variable's value as UTF-8 when it is set: on Windows read in UTF-16 and converted, never
// through the ANSI code page. None when it is unset or is not valid Unicode text.
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace tolvane::platform
