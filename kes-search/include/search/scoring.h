#pragma once
// Tiered scores of a query against one text and against one indexed document.

#include <cstdint>
#include <optional>
#include <string_view>

#include "search/index.h"

namespace tolvane::search {

// 10000 equal; 8000 prefix; 6000 every query word begins a text word; 4000 substring; 2000 the
// query's characters in order. Each tier minus a length penalty; none when nothing matches.
std::optional<std::int32_t> score_text(std::string_view query, std::string_view text);

// The best of the names, the keywords (-400), the vocabulary terms (-700) and the summary and
// description (a third); none when no text scores.
std::optional<std::int32_t> score_document(const SearchEntry& entry, std::string_view query);

}  // namespace tolvane::search
