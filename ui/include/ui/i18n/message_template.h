#pragma once
// Backend message templates: the backend reports finished English sentences ("Foo updated to
// 1.2.3"); a "@msg" catalog entry with placeholders recognises such a sentence, captures the
// filled-in values and puts them into the translated sentence.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::ui {

struct LanguageCatalog;

// One "@msg" source split at its placeholders, with the catalog's translation.
struct MsgTemplate {
  std::vector<std::string> pieces;  // literal text around the placeholders; one more than names
  std::vector<std::string> names;   // placeholder names without braces, in source order; may be empty
  std::string translation;          // translated sentence with its own "{name}" placeholders
};

// What split_msg_template makes of a source: the template without its translation.
struct TemplateParts {
  std::vector<std::string> pieces;
  std::vector<std::string> names;
};

// Splits a "@msg" source into literal pieces and placeholder names. None when the source has no
// placeholder, an unclosed "{", or two placeholders that touch ("{a}{b}": nothing could tell where
// one value ends).
std::optional<TemplateParts> split_msg_template(std::string_view source);

// The translation of one backend message in `catalog`: its exact "@msg" entry, else the first
// template (longest literal text first) that matches, else the text itself.
std::string translate_message(const LanguageCatalog& catalog, std::string_view text);

// translate_message in the current language through a one-entry cache: a toast asks for the same
// message every frame.
std::string tr_message(std::string_view text);

using Placeholder = std::pair<std::string_view, std::string_view>;  // name (no braces), value

// Replaces every "{name}" of the template that has a pair with its value, in one pass from left to
// right; values are inserted as they are and never scanned again. The first pair of a name wins.
// Placeholders without a pair stay.
std::string fill_placeholders(std::string_view templ, const std::vector<Placeholder>& pairs);

}  // namespace tolvane::ui
