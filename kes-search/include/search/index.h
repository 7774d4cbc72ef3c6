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
  std::string id;                     // the caller's identifier; used for lookups and preference boosts
  std::string name;                   // scored at full value and matched against vocabulary labels
  std::string second_name;            // treated exactly like `name`
  std::string summary;                // scores count one third
  std::string description;            // scores count one third
  std::vector<std::string> keywords;  // scores count 400 lower
  std::string payload_a;              // carried for the caller, never read by the search
  std::string payload_b;              // carried for the caller, never read by the search
  bool full_weight = true;            // when false, every score of the document is 600 lower
  std::uint8_t group = 0;             // the result group the document belongs to
};

// The normalised, searchable form of one document.
struct SearchEntry {
  std::string name;
  std::string second_name;
  std::string summary;
  std::string description;
  std::vector<std::string> keywords;          // one per keyword, empty ones kept in place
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
  bool covers(const ByteMask& other) const { return (other.low & ~low) == 0 && (other.high & ~high) == 0; }
};

// One normalised text of an entry as the search reads it: a stretch of its store's bytes and
// the mask of those bytes.
struct IndexedText {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t chars = 0;  // Unicode scalar values, for the length penalty
  ByteMask mask;
  // The bytes that begin the text or follow a white-space character: a query word whose first
  // byte is missing here begins no word of the text.
  ByteMask word_starts;
};

// Texts side by side, so that a search walks memory in order instead of chasing every text of
// every entry.
struct TextStore {
  std::vector<IndexedText> texts;
  std::string bytes;

  std::string_view text(const IndexedText& indexed) const {
    return std::string_view(bytes).substr(indexed.offset, indexed.size);
  }
};

// What a search reads of one entry and its document besides the texts.
struct EntryMasks {
  ByteMask all;  // the union of the masks of the entry's texts
  // The entry's name, second name, keywords and vocabulary terms, in this order, start here in
  // the index's name texts; its summary and description are the further texts 2n and 2n + 1.
  std::uint32_t first_name_text = 0;
  std::uint32_t keywords = 0;
  std::uint32_t vocabulary_terms = 0;
  std::uint8_t group = 0;   // the document's
  bool full_weight = true;  // the document's
};

struct SearchIndex {
  std::vector<SearchDocument> documents;               // as given, in order
  std::vector<SearchEntry> entries;                    // one per document, same position
  std::unordered_map<std::string, std::size_t> by_id;  // id -> first document with that id
  // One per entry when built by build_search_index, with the two stores below; a search without
  // them reads the entries and documents and compares every text.
  std::vector<EntryMasks> masks;
  // Copies of the entries' texts in entry order. Summaries and descriptions lie apart, since a
  // good match in a name or keyword makes a search pass over them.
  TextStore name_texts;
  TextStore further_texts;
};

SearchIndex build_search_index(std::vector<SearchDocument> documents);

}  // namespace tolvane::search
