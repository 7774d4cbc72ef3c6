#pragma once
// The log target of the toolkit layer.

#include <string_view>

namespace tolvane::ui {

inline constexpr std::string_view TOOLKIT_LOG_TARGET = "tolvane::toolkit";

}  // namespace tolvane::ui
