#pragma once
// A query taken apart once (its words, its non-space characters, its length) so that scoring it
// against many texts does not split it again for every text.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "search/index.h"

namespace tolvane::search::detail {

struct PreparedQuery {
  std::string_view text;                    // the query; must outlive this record
  std::size_t chars = 0;                    // Unicode scalar values
  std::vector<std::string_view> words;      // split at runs of white space
  std::vector<std::string_view> non_space;  // each character that is not white space
  ByteMask mask;                            // the bytes of those characters
  ByteMask word_initials;                   // the first byte of each word
};

PreparedQuery prepare_query(std::string_view query);

// Whether `text` holds the query: the query occurs in it, or each of its words begins a word of
// it. With `word_starts`, the bytes that may begin a word of the text (see IndexedText), which
// rule out most texts without comparing.
bool text_holds(const PreparedQuery& query, std::string_view text, const ByteMask* word_starts);

// Below every score a text or a document can get: "no score" where a plain number is kept.
inline constexpr std::int32_t kNoScore = std::numeric_limits<std::int32_t>::min();

// The score of `text` if it is above `beat`, else kNoScore; tiers that cannot reach above `beat`
// are not tried.
std::int32_t score_above(const PreparedQuery& query, std::string_view text, std::int32_t beat);
// The same for a text of `chars` Unicode scalar values, when they are known.
std::int32_t score_above(const PreparedQuery& query, std::string_view text, std::optional<std::size_t> chars,
                         std::int32_t beat);
// The same for an indexed text, whose length and word starts are known.
std::int32_t score_above(const PreparedQuery& query, std::string_view text, const IndexedText& indexed,
                         std::int32_t beat);

std::optional<std::int32_t> score_prepared(const PreparedQuery& query, std::string_view text);

// `score` with kNoScore as none.
std::optional<std::int32_t> as_optional(std::int32_t score);

// The score of a document read from its entry, every text compared, if it is above `beat`,
// else kNoScore; texts whose weighted score cannot beat it, or the best found so far, are not
// scored. With `holds`, also whether one of the document's own texts (its names, keywords,
// summary or description; not a vocabulary term) holds the query: the query occurs in it, or
// each of its words begins a word of it.
std::int32_t score_document_prepared(const SearchEntry& entry, const PreparedQuery& query, std::int32_t beat = kNoScore,
                                     bool* holds = nullptr);

// The same for the document at `position`, read from the index's text store and passing over
// the texts whose masks rule them out; the index must hold masks for its entries.
std::int32_t score_indexed_document(const SearchIndex& index, std::size_t position, const PreparedQuery& query,
                                    std::int32_t beat = kNoScore, bool* holds = nullptr);

}  // namespace tolvane::search::detail
