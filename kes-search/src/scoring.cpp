#include "search/scoring.h"

#include <algorithm>

#include "unicode_text.h"

namespace tolvane::search {
namespace {

constexpr std::int32_t kMaxPenalty = 200;

// The next word of `text` at or after `pos` (words are separated by runs of white space);
// empty at the end of the text.
std::string_view next_word(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < text.size()) {
    std::size_t after = pos;
    if (!detail::is_white_space(detail::next_code_point(text, after))) break;
    pos = after;
    start = pos;
  }
  while (pos < text.size()) {
    std::size_t after = pos;
    if (detail::is_white_space(detail::next_code_point(text, after))) break;
    pos = after;
  }
  return text.substr(start, pos - start);
}

bool begins_some_word(std::string_view word, std::string_view text) {
  std::size_t pos = 0;
  for (std::string_view candidate = next_word(text, pos); !candidate.empty();
       candidate = next_word(text, pos)) {
    if (candidate.starts_with(word)) return true;
  }
  return false;
}

bool every_word_begins_a_word(std::string_view query, std::string_view text) {
  std::size_t pos = 0;
  for (std::string_view word = next_word(query, pos); !word.empty(); word = next_word(query, pos)) {
    if (!begins_some_word(word, text)) return false;
  }
  return true;
}

// Characters of `text` passed over before the query's non-space characters were all met in
// order; none when they are not all met (or the query has none).
std::optional<std::int32_t> skipped_before_in_order_match(std::string_view query,
                                                          std::string_view text) {
  std::size_t query_pos = 0;
  auto next_wanted = [&]() -> std::optional<char32_t> {
    while (query_pos < query.size()) {
      const char32_t c = detail::next_code_point(query, query_pos);
      if (!detail::is_white_space(c)) return c;
    }
    return std::nullopt;
  };
  std::optional<char32_t> wanted = next_wanted();
  if (!wanted) return std::nullopt;
  std::int32_t skipped = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (detail::next_code_point(text, pos) == *wanted) {
      wanted = next_wanted();
      if (!wanted) return skipped;
    } else {
      ++skipped;
    }
  }
  return std::nullopt;
}

void keep_best(std::optional<std::int32_t>& best, std::optional<std::int32_t> candidate) {
  if (candidate && (!best || *candidate > *best)) best = candidate;
}

std::optional<std::int32_t> best_of(std::string_view query,
                                    const std::vector<std::string>& texts) {
  std::optional<std::int32_t> best;
  for (const std::string& text : texts) keep_best(best, score_text(query, text));
  return best;
}

}  // namespace

std::optional<std::int32_t> score_text(std::string_view query, std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto text_chars = static_cast<std::int64_t>(detail::count_chars(text));
  const auto query_chars = static_cast<std::int64_t>(detail::count_chars(query));
  const auto penalty =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(text_chars - query_chars, 0, kMaxPenalty));
  if (text == query) return 10000;
  if (text.starts_with(query)) return 8000 - penalty;
  if (every_word_begins_a_word(query, text)) return 6000 - penalty;
  if (text.find(query) != std::string_view::npos) return 4000 - penalty;
  if (const auto skipped = skipped_before_in_order_match(query, text)) {
    return 2000 - penalty - std::min(*skipped, kMaxPenalty);
  }
  return std::nullopt;
}

std::optional<std::int32_t> score_document(const SearchEntry& entry, std::string_view query) {
  std::optional<std::int32_t> best;
  std::optional<std::int32_t> names = score_text(query, entry.name);
  keep_best(names, score_text(query, entry.second_name));
  keep_best(best, names);
  if (const auto keywords = best_of(query, entry.keywords)) keep_best(best, *keywords - 400);
  if (const auto terms = best_of(query, entry.vocabulary_terms)) keep_best(best, *terms - 700);
  std::optional<std::int32_t> further;
  if (const auto summary = score_text(query, entry.summary)) further = *summary / 3;
  if (const auto description = score_text(query, entry.description)) {
    keep_best(further, *description / 3);
  }
  keep_best(best, further);
  return best;
}

}  // namespace tolvane::search
