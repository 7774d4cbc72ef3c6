#pragma once
// The search index: the caller's documents with every searchable text normalised once and the
// vocabulary synonyms of their names attached.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvane::search {

// One searchable record as the caller fills it.
struct SearchDocument {
  std::string id;           // the caller's identifier; used for lookups and preference boosts
  std::string name;         // scored at full value and matched against vocabulary labels
  std::string second_name;  // treated exactly like `name`
  std::string summary;      // scores count one third
  std::string description;  // scores count one third
  std::vector<std::string> keywords;  // scores count 400 lower
  std::string payload_a;    // carried for the caller, never read by the search
  std::string payload_b;    // carried for the caller, never read by the search
  bool full_weight = true;  // when false, every score of the document is 600 lower
  std::uint8_t group = 0;   // the result group the document belongs to
};

// The normalised, searchable form of one document.
struct SearchEntry {
  std::string name;
  std::string second_name;
  std::string summary;
  std::string description;
  std::vector<std::string> keywords;  // one per keyword, empty ones kept in place
  std::vector<std::string> vocabulary_terms;  // sorted by bytes, no duplicates
};

// The bytes that occur in a text, folded onto 128 bits (byte value modulo 128). A query matches
// a text at some tier only if every byte of its non-space characters occurs in the text, so a
// mask that lacks one of them rules the text out without comparing.
struct ByteMask {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  static ByteMask of(std::string_view text);
  void add(unsigned char byte) { (byte & 0x40 ? high : low) |= std::uint64_t{1} << (byte & 0x3F); }
  bool covers(const ByteMask& other) const {
    return (other.low & ~low) == 0 && (other.high & ~high) == 0;
  }
};

// Masks of one entry's texts, in the order name, second name, summary, description, keywords,
// vocabulary terms; `all` is their union.
struct EntryMasks {
  ByteMask all;
  std::vector<ByteMask> texts;
};

struct SearchIndex {
  std::vector<SearchDocument> documents;  // as given, in order
  std::vector<SearchEntry> entries;       // one per document, same position
  std::unordered_map<std::string, std::size_t> by_id;  // id -> first document with that id
  // One per entry when built by build_search_index; a search without them compares every text.
  std::vector<EntryMasks> masks;
};

SearchIndex build_search_index(std::vector<SearchDocument> documents);

}  // namespace tolvane::search
