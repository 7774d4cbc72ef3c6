#pragma once
// The log target of the toolkit layer.

#include <string_view>

namespace tolvane::ui {

inline constexpr std::string_view kToolkitLogTarget = "tolvane::toolkit";

}  // namespace tolvane::ui
