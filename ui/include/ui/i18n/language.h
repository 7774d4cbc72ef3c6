#pragma once
// Which interface language the system asks for when the user has not picked one, and which one
// the interface shows while a language's CJK face is missing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

// The environment variable with language tags separated by ":", tried before the system's languages.
inline constexpr const char* kLocaleVariable = "BRINDLE_LAUNCHER_LOCALE";

// The supported language for one locale tag in any usual spelling ("de_DE.UTF-8", "zh-Hans-CN",
// "pt_PT", "C"); null when none fits.
const LanguageCatalog* locale_tag_match(std::string_view tag);

// The language chosen from the forced tags (the variable's value: none when unset or not valid
// UTF-8), else from the system's preferred languages (asked only when needed), else English.
const LanguageCatalog& resolve_locale(std::optional<std::string_view> forced_tags,
                                      const std::function<std::vector<std::string>()>& system_languages);

// The system language, decided once per process by resolve_locale; later calls return the same.
const LanguageCatalog& system_language();

// Starts the "locale-probe" thread, which only decides the system language, so that the system
// query runs off the thread that opens the window. Nothing is reported when no thread can start.
void spawn_locale_probe();

// The language the interface shows for `wanted`: English when it needs a CJK face and
// `has_cjk_face` finds none.
template <typename HasFace>
const LanguageCatalog& shown_language(const LanguageCatalog& wanted, HasFace&& has_cjk_face) {
  if (wanted.cjk_fonts != CjkFontNeed::None && !has_cjk_face(wanted)) return kLanguages[0];
  return wanted;
}

}  // namespace tolvane::ui
