#pragma once
// One query against a search index: scored hits in result groups, best group first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/hits.h"
#include "search/index.h"

namespace tolvane::search {

namespace detail {
// Buffers that a session's searches reuse, so that a keystroke allocates nothing in proportion to
// the index once the first search of that size has run.
struct SearchScratch {
  std::vector<std::int32_t> scores;  // per position; kNoScore: no match
  std::vector<unsigned char> holds;  // per position: an own text holds the query
  std::vector<SearchHit> hits;       // in ascending position
  std::vector<SearchHit> by_group;   // the same hits grouped by group number
  std::vector<SearchHit> ranking;    // scratch of the ranking
};
}  // namespace detail

// Longest normalised query that is searched; longer ones find nothing.
inline constexpr std::size_t kMaxQueryChars = 512;
// Only the first this many preferred ids are boosted (the first by this many points).
inline constexpr std::size_t kMaxPreferred = 120;
// The group number of the preferred listing that an empty query returns.
inline constexpr std::uint8_t kPreferredGroup = 6;

// Scores every document against `query`, also reading the query as typed on the other keyboard
// layout when the query itself finds no word-prefix match; raises the documents whose ids are in
// `preferred_ids` (earlier more); keeps at most `limit` hits per group. An empty query lists the
// preferred documents instead (at most `limit` in all).
std::vector<SearchGroup> search(const SearchIndex& index, std::string_view query, std::size_t limit,
                                const std::vector<std::string>& preferred_ids);

// Searches of one index as a query is typed, each giving what search() gives: a query that
// extends the one before (the normalised text, or a keyboard reading, begins with one searched
// last time) scores only the documents that matched the shorter text, since a document that does
// not match a text matches nothing that extends it. The index must outlive the session unchanged;
// a changed index takes a new session. A session serves one thread at a time.
class SearchSession {
 public:
  explicit SearchSession(const SearchIndex& index) : index_(&index) {}

  std::vector<SearchGroup> search(std::string_view query, std::size_t limit,
                                  const std::vector<std::string>& preferred_ids);

  // The documents one searched text matched (a superset for keyboard readings), ascending.
  struct Matches {
    std::string text;
    std::vector<std::uint32_t> positions;
  };

 private:
  const SearchIndex* index_;
  std::vector<Matches> previous_;  // the texts of the last search
  std::vector<Matches> next_;      // filled by a search, then swapped in
  detail::SearchScratch scratch_;
};

}  // namespace tolvane::search
