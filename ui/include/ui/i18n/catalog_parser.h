#pragma once
// The strict reader of the translation catalog format: UTF-8 lines of three TAB-separated fields
// (context, source, translation); "#" in the first column starts a comment.

#include <string>
#include <string_view>
#include <vector>

#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

struct ParsedCatalog {
  CatalogTables tables;
  std::vector<std::string> warnings;  // one line per skipped or overridden entry, for the log
};

// Reads a whole catalog. Bad lines are skipped with a warning; parsing never fails as a whole.
ParsedCatalog parse_catalog_text(std::string_view text);

}  // namespace tolvane::ui
