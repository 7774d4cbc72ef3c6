#pragma once
// The texts of an app in the current interface language: catalog texts, per-language release
// notes, build notices, size and progress texts, the meta line and the icon's description.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app/app_row.h"

namespace tolvane::ui {

// The language code is exactly "ar": right-to-left layout.
bool arabic_by_code(std::string_view code);
// The language code begins with "ar": the Arabic form of texts that exist in both.
bool arabic_by_prefix(std::string_view code);

// A catalog text of an app (its tagline or category) in the current language: the catalog's own
// Arabic form under a catalog profile, else the app's or the plain translation.
std::string localized_product_text(const model::BrandProfile& profile, std::string_view app_id, std::string_view text);

// Notes that are a JSON object of texts by language code: the current language's, else "en", else
// "ar" (empty when that member is no text, or none is there). Any other notes unchanged.
std::string localized_release_notes(std::string_view notes);

// The notices in Arabic when `code` is "ar", else in English, one per line.
std::string localized_texts(const std::vector<std::pair<std::string, std::string>>& notices, std::string_view code);

// Powers of 1000 with one decimal ("1.5 MB"), whole bytes below 1000 ("999 B"); Arabic unit words
// when `code` begins with "ar".
std::string decimal_size_text(std::uint64_t bytes, std::string_view code);

// Version, size of the first download and the installed version, joined by " · ".
std::string app_meta_line(const AppRow& row);

// "{done} of {total}" in powers of 1024; `done` alone when the total is unknown (0).
std::string progress_label(std::uint64_t done, std::uint64_t total);

// What assistive technology is told about an app's icon: "{name} icon".
std::string app_icon_label(std::string_view app_name);

// The line under a card's icon: the catalog tagline under a catalog profile, else the app's
// category translated for the app.
std::string card_tagline(const model::BrandProfile& profile, const model::ProfileApp& app);

}  // namespace tolvane::ui
