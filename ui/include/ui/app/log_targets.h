#pragma once
// The log targets of the window's model code.

#include <string_view>

namespace tolvane::ui {

inline constexpr std::string_view kAppLogTarget = "tolvane::app";  // application state and automatic updates

}  // namespace tolvane::ui
