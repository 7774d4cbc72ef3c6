#pragma once
// A query taken apart once (its words, its non-space characters, its length) so that scoring it
// against many texts does not split it again for every text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "search/index.h"

namespace tolvane::search::detail {

struct PreparedQuery {
  std::string_view text;                        // the query; must outlive this record
  std::size_t chars = 0;                        // Unicode scalar values
  std::vector<std::string_view> words;          // split at runs of white space
  std::vector<std::string_view> non_space;      // each character that is not white space
  ByteMask mask;                                // the bytes of those characters
};

PreparedQuery prepare_query(std::string_view query);

std::optional<std::int32_t> score_prepared(const PreparedQuery& query, std::string_view text);

// `masks`, when given, must be the entry's own: texts whose mask does not cover the query's
// are passed over (they cannot score).
std::optional<std::int32_t> score_document_prepared(const SearchEntry& entry,
                                                    const PreparedQuery& query,
                                                    const EntryMasks* masks = nullptr);

}  // namespace tolvane::search::detail
