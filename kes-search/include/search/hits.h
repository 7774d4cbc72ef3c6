#pragma once
// What a search gives: scored hits in result groups. A header of its own, so that the query and
// the ranking of hits below it both read these without including each other.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvane::search {

struct SearchHit {
  std::size_t index;   // the document's position in the index
  std::int32_t score;  // can be negative for documents without full weight
  // Whether one of the document's own texts (its names, keywords, summary or description; not a
  // vocabulary term) holds the normalised query as typed, not as a keyboard reading: the query
  // occurs in that text, or each of its words begins a word of it. False throughout the listing of
  // preferred documents that an empty query gives.
  bool holds_query = false;
};

struct SearchGroup {
  std::vector<SearchHit> hits;  // best first
  std::uint8_t group;           // the group number of these hits' documents
};

}  // namespace tolvane::search
