#pragma once
// A search of a list whose hits are kept only where one field of a document by itself holds the
// query: as typed, or failing that as typed on the other keyboard layout; where no field holds
// either, the ranking alone decides. A field holds a query where the query occurs in it or each
// word of the query begins one of its words, the rule of a hit's `holds_query`.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/index.h"
#include "search/query.h"

namespace tolvane::search {

// True when `query` (already normalised) occurs in `text` once normalised, or when every word of
// the query begins some word of the text.
bool search_matches(std::string_view query, std::string_view text);

// search_matches of the query against the name, second name, summary, description and each
// keyword of the document, in that order; each field is tested by itself.
bool app_matches_query(const SearchDocument& document, std::string_view query);

// The index of a list of documents and each document's normalised fields, which the searches of
// one list share: a query that extends the last one is scored, and its fields looked for, only
// among what the last one found.
class FieldSearch {
 public:
  explicit FieldSearch(std::vector<SearchDocument> documents);

  const SearchIndex& index() const { return *index_; }

  // The positions of the documents the raw query finds, best first: the ranked hits a field of
  // which holds the query as typed; else those a field of which holds one of its keyboard
  // readings; else every hit. Every position in order when the query normalises to nothing.
  std::vector<std::size_t> rank(std::string_view query);

  // The documents rank() finds for the query, not ranked: their positions, ascending. Most often
  // these are the documents a field of which holds the query, found without scoring; a query that
  // extends the last one asked here is then looked for in that one's documents alone, since no
  // field holds it where none held the shorter one.
  std::vector<std::size_t> matches(std::string_view query);

 private:
  // A word of a field: where it starts in `texts_`, and its length in bytes.
  struct Word {
    std::size_t start = 0;
    std::size_t length = 0;
  };
  // A normalised field of a document, one of the stretches of `texts_`, and its words, split once
  // when the search is built.
  struct Field {
    std::size_t start = 0;  // in `texts_`
    std::size_t size = 0;
    std::size_t first_word = 0;  // in `words_`
    std::size_t words = 0;
    ByteMask mask;         // of the field's bytes
    ByteMask word_starts;  // of the first byte of each word
  };
  // The fields of one document side by side in `texts_`, each followed by a line break, which no
  // normalised text holds, and the bytes they hold, so that a query of one word is looked for once
  // a document, and not at all where a byte of it is missing.
  struct Document {
    std::size_t start = 0;  // in `texts_`
    std::size_t size = 0;
    std::size_t first_field = 0;  // in `fields_`
    std::size_t fields = 0;
    ByteMask mask;
  };
  struct QueryForm;

  // Whether a field of the document holds the query form.
  bool holds(std::size_t document, const QueryForm& query) const;

  // On the heap, so that the session's reference stays good when the search moves.
  std::unique_ptr<SearchIndex> index_;
  SearchSession session_;
  // Every document's fields (name, second name, summary, description, keywords; one empty or the
  // same as one before is left out, since a query a field holds is never empty) and their words,
  // all side by side,
  // so that a keystroke's pass over thousands of documents reads memory in order.
  std::string texts_;
  std::vector<Document> documents_;
  std::vector<Field> fields_;
  std::vector<Word> words_;
  // The normalised query matches() looked for last and the documents a field of which holds it,
  // ascending.
  std::optional<std::string> holding_text_;
  std::vector<std::size_t> holding_;
};

}  // namespace tolvane::search
