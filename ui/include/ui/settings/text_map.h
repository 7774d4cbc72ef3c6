#pragma once
// A map from keys to texts in the settings notation: the content of the settings file.

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "ui/settings/notation.h"

namespace tolvane::ui {

// Unordered: a reader must not rely on the order in which entries were written.
using TextMap = std::unordered_map<std::string, std::string>;

// One map whose keys and values are texts, then only blanks and comments. A key given again
// replaces the earlier value. A failure's text begins with "line:col: ".
Result<TextMap> read_text_map(std::string_view text);

// The map in the pretty layout; fails only for a key or value that is not UTF-8.
Result<std::string> write_text_map(const TextMap& map, const PrettyLayout& layout);

}  // namespace tolvane::ui
