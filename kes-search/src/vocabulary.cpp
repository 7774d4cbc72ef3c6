/*
 * Turns tab-separated vocabulary text into entries of normalised labels and terms.
 * parse_vocabulary cuts the text into lines, parse_vocabulary_line splits a line into fields at
 * tabs, and the pieces between '|' in a field pass through normalize_text before they are stored.
 * search_vocabulary does this once for the built-in text and shares the result.
 */
#include "search/vocabulary.h"

#include "search/normalize.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace {

bool is_blank(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size();) {
    if (!detail::is_unicode_whitespace(detail::next_code_point(line, pos))) return false;
  }
  return true;
}

// Calls `piece` with each part of `text` between the separators, empty parts included.
template <typename F>
void for_each_piece(std::string_view text, char separator, F&& piece) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    piece(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The last piece is passed on before this return, so "a||b" gives "a", "", "b" and an empty
    // text gives one empty piece.
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

void append_normalised_pieces(std::string_view field, std::vector<std::string>& out) {
  for_each_piece(field, '|', [&](std::string_view piece) {
    std::string normalised = normalize_text(piece);
    // A piece of punctuation alone can normalise to nothing and is dropped, so no label or term is
    // empty.
    if (!normalised.empty()) out.push_back(std::move(normalised));
  });
}

}  // namespace

std::optional<VocabularyEntry> parse_vocabulary_line(std::string_view line) {
  if (line.empty() || line.front() == '#' || is_blank(line)) return std::nullopt;
  std::vector<std::string_view> fields;
  for_each_piece(line, '\t', [&](std::string_view field) { fields.push_back(field); });
  // Empty fields count: "a\tb\t" has three and passes, "a\tb" is skipped.
  if (fields.size() != 3) return std::nullopt;
  VocabularyEntry entry;
  append_normalised_pieces(fields[0], entry.labels);
  // Starts again at fields[0], so the labels are terms too. Repeats are kept.
  for (const std::string_view field : fields) append_normalised_pieces(field, entry.terms);
  return entry;
}

std::vector<VocabularyEntry> parse_vocabulary(std::string_view text) {
  std::vector<VocabularyEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto entry = parse_vocabulary_line(line)) entries.push_back(std::move(*entry));
    // After a last line without a newline this is size + 1, which ends the loop.
    start = end + 1;
  }
  return entries;
}

const std::vector<VocabularyEntry>& search_vocabulary() {
  // A function-local static: the first caller parses, concurrent first callers wait for it.
  static const std::vector<VocabularyEntry> vocabulary = parse_vocabulary(kVocabularyTsv);
  return vocabulary;
}

}  // namespace tolvane::search
