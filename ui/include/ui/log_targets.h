#pragma once
// The log targets of the window's libraries, each written here once.

#include <string_view>

namespace tolvane::ui::log_targets {

inline constexpr std::string_view kI18n = "tolvane::i18n";  // the translation catalogs
inline constexpr std::string_view kSystemFonts = "tolvane::system_fonts";
inline constexpr std::string_view kPictures = "tolvane::pictures";  // image decoding

}  // namespace tolvane::ui::log_targets
