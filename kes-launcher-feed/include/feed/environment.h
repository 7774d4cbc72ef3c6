#pragma once
// The seam through which the feed library reads environment variables, so that tests can give
// their own values without changing the process environment.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::feed {

// The value of a variable when it is set and is valid UTF-8 text; none otherwise.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Reads the process environment, anew at every call.
std::optional<std::string> process_environment(std::string_view name);

}  // namespace tolvane::feed
