#pragma once
// The log targets of the window's four libraries, each written here once. The header belongs to
// ui_i18n, the lowest of them that logs, so that every library above can name its targets here.

#include <string_view>

namespace tolvane::ui::log_targets {

inline constexpr std::string_view kI18n = "tolvane::i18n";  // the translation catalogs
inline constexpr std::string_view kSystemFonts = "tolvane::system_fonts";
inline constexpr std::string_view kPictures = "tolvane::pictures";  // image decoding
inline constexpr std::string_view kToolkit = "tolvane::toolkit";
inline constexpr std::string_view kApp = "tolvane::app";  // application state and automatic updates

}  // namespace tolvane::ui::log_targets
