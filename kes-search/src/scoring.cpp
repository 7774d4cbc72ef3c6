#include "search/scoring.h"

#include <algorithm>

#include "prepared_query.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace detail {
namespace {

constexpr std::int32_t kMaxPenalty = 200;

// Whether `word` (no white space in it) begins a word of `text`: it occurs where the text or a
// word starts. Searching for occurrences keeps this a byte search over long texts.
bool begins_some_word(std::string_view word, std::string_view text) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    if (at == 0 || is_white_space(last_code_point(text.substr(0, at)))) return true;
  }
  return false;
}

bool every_word_begins_a_word(const PreparedQuery& query, std::string_view text) {
  return std::all_of(query.words.begin(), query.words.end(),
                     [&](std::string_view word) { return begins_some_word(word, text); });
}

// Characters of `text` passed over before the query's non-space characters were all met in
// order (at most the penalty cap); none when they are not all met or the query has none. Each
// character is met at its first occurrence after the previous one, found by a byte search.
std::optional<std::int32_t> skipped_before_in_order_match(const PreparedQuery& query,
                                                          std::string_view text) {
  if (query.non_space.empty()) return std::nullopt;
  std::size_t skipped = 0;
  std::size_t pos = 0;
  for (const std::string_view c : query.non_space) {
    const std::size_t found = text.find(c, pos);
    if (found == std::string_view::npos) return std::nullopt;
    skipped += count_chars(text.substr(pos, found - pos));
    pos = found + c.size();
  }
  return static_cast<std::int32_t>(std::min<std::size_t>(skipped, kMaxPenalty));
}

void keep_best(std::optional<std::int32_t>& best, std::optional<std::int32_t> candidate) {
  if (candidate && (!best || *candidate > *best)) best = candidate;
}

// Scores the texts of one entry in mask order, passing over those their mask rules out.
class EntryScorer {
 public:
  EntryScorer(const PreparedQuery& query, const EntryMasks* masks) : query_(query), masks_(masks) {}

  std::optional<std::int32_t> next(std::string_view text) {
    const std::size_t slot = slot_++;
    if (masks_ && slot < masks_->texts.size() && !masks_->texts[slot].covers(query_.mask)) {
      return std::nullopt;
    }
    return score_prepared(query_, text);
  }

  std::optional<std::int32_t> best_of(const std::vector<std::string>& texts) {
    std::optional<std::int32_t> best;
    for (const std::string& text : texts) keep_best(best, next(text));
    return best;
  }

 private:
  const PreparedQuery& query_;
  const EntryMasks* masks_;
  std::size_t slot_ = 0;
};

}  // namespace

PreparedQuery prepare_query(std::string_view query) {
  PreparedQuery prepared;
  prepared.text = query;
  prepared.chars = count_chars(query);
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < query.size();) {
    const std::size_t begin = pos;
    const bool space = is_white_space(next_code_point(query, pos));
    if (!space) {
      prepared.non_space.push_back(query.substr(begin, pos - begin));
      for (std::size_t i = begin; i < pos; ++i) prepared.mask.add(static_cast<unsigned char>(query[i]));
    }
    if (space && in_word) prepared.words.push_back(query.substr(word_start, begin - word_start));
    if (!space && !in_word) word_start = begin;
    in_word = !space;
  }
  if (in_word) prepared.words.push_back(query.substr(word_start));
  return prepared;
}

std::optional<std::int32_t> score_prepared(const PreparedQuery& query, std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text == query.text) return 10000;
  // The length penalty is only needed once a tier matches; most texts match none.
  const auto penalty = [&] {
    const std::size_t text_chars = count_chars(text);
    return static_cast<std::int32_t>(
        text_chars > query.chars ? std::min<std::size_t>(text_chars - query.chars, kMaxPenalty)
                                 : 0);
  };
  if (text.starts_with(query.text)) return 8000 - penalty();
  if (every_word_begins_a_word(query, text)) return 6000 - penalty();
  if (text.find(query.text) != std::string_view::npos) return 4000 - penalty();
  if (const auto skipped = skipped_before_in_order_match(query, text)) {
    return 2000 - penalty() - *skipped;
  }
  return std::nullopt;
}

std::optional<std::int32_t> score_document_prepared(const SearchEntry& entry,
                                                    const PreparedQuery& query,
                                                    const EntryMasks* masks) {
  if (masks && !masks->all.covers(query.mask)) return std::nullopt;
  EntryScorer scorer(query, masks);
  std::optional<std::int32_t> best;
  std::optional<std::int32_t> names = scorer.next(entry.name);
  keep_best(names, scorer.next(entry.second_name));
  keep_best(best, names);
  const auto summary = scorer.next(entry.summary);
  const auto description = scorer.next(entry.description);
  if (const auto keywords = scorer.best_of(entry.keywords)) keep_best(best, *keywords - 400);
  if (const auto terms = scorer.best_of(entry.vocabulary_terms)) keep_best(best, *terms - 700);
  std::optional<std::int32_t> further;
  if (summary) further = *summary / 3;
  if (description) keep_best(further, *description / 3);
  keep_best(best, further);
  return best;
}

}  // namespace detail

std::optional<std::int32_t> score_text(std::string_view query, std::string_view text) {
  return detail::score_prepared(detail::prepare_query(query), text);
}

std::optional<std::int32_t> score_document(const SearchEntry& entry, std::string_view query) {
  return detail::score_document_prepared(entry, detail::prepare_query(query));
}

}  // namespace tolvane::search
