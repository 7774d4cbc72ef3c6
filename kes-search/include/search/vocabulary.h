#pragma once
// The built-in bilingual vocabulary of image-editing tools and commands: a document named like
// one of a row's labels is also found by every other term of that row.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::search {

// The embedded table: two comment lines, then one tab-separated row per tool or command.
extern const std::string_view kVocabularyTsv;

struct VocabularyEntry {
  std::vector<std::string> labels;  // normalised canonical labels, in column order
  std::vector<std::string> terms;   // normalised labels, English and Arabic aliases (may repeat)
};

// The entry of one line; none for a blank line, a comment ("#" first) or a line that does not
// hold exactly three tab-separated fields.
std::optional<VocabularyEntry> parse_vocabulary_line(std::string_view line);

// Every entry of a tab-separated vocabulary text, in line order.
std::vector<VocabularyEntry> parse_vocabulary(std::string_view text);

// The parsed built-in vocabulary, parsed on the first call and shared read-only afterwards.
const std::vector<VocabularyEntry>& search_vocabulary();

}  // namespace tolvane::search
