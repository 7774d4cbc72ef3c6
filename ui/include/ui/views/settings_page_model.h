#pragma once
// The rules of the settings pages: when a labelled row wraps, how languages, check modes and
// package kinds are named in the drop-downs, the theme segments' order, and which language the
// interface takes when the stored one is switched. Pure.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/release.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

// The label goes above its control when the two and the spacing between them do not fit.
bool settings_row_wraps(float label_width, float min_control_width, float spacing, float available_width);

// "Auto" for a code that names no language; the native name, unless the language needs a CJK face
// that is not installed (`installed_cjk`): then the English name, or "English (native)" once its
// face is installed.
std::string language_label(std::string_view code, const LanguageCatalog* installed_cjk);

// A drop-down's entries in order: the value and its label.
template <typename T>
using ComboItems = std::vector<std::pair<T, std::string>>;

// "Auto", then every language in table order.
ComboItems<std::string> language_combo_items(const LanguageCatalog* installed_cjk);
// "Only when I ask" for Never, "Automatically" for every other value.
std::string check_mode_label(CheckEvery every);
ComboItems<CheckEvery> check_mode_items();
// "System package (recommended)" for none.
std::string package_kind_label(std::optional<model::PackageKind> kind);
ComboItems<std::optional<model::PackageKind>> package_kind_items();

// The three theme segments, first and last swapped when the layout runs right to left.
std::vector<std::pair<ThemeChoice, std::string_view>> theme_segments(bool rtl);

// The language a stored setting stands for: its catalog, else `system`.
const LanguageCatalog& language_for_setting(std::string_view stored, const LanguageCatalog& system);

// The warning under the language row while the stored language's CJK face is missing (English
// only: the interface is English then).
inline constexpr std::string_view kNoCjkFontWarning =
    "No font for this language was found on this system, so the interface stays in English. Installing one "
    "(for example Noto Sans CJK) and restarting fixes it.";

}  // namespace tolvane::ui
