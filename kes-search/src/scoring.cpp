#include "search/scoring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "prepared_query.h"
#include "search/normalize.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace detail {
namespace {

constexpr std::int32_t kMaxPenalty = 200;

// Byte comparison of short stretches, without the call into the C library that std::equal and
// std::string_view make of it.
bool same_bytes(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_bytes(text.data(), prefix.data(), prefix.size());
}

// The first occurrence of `needle` in `text` at or after `from`, as std::string_view::find finds
// it. Candidates are found by the needle's last byte: in Arabic text nearly every other byte is
// one of two lead bytes, but the last byte of a character varies.
std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from = 0) {
  const std::size_t n = needle.size();
  if (n == 0) return from <= text.size() ? from : std::string_view::npos;
  if (n > text.size() || from > text.size() - n) return std::string_view::npos;
  const char last = needle[n - 1];
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin + from + n - 1; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, last, static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    const char* const start = at - (n - 1);
    if (same_bytes(start, needle.data(), n - 1)) {
      return static_cast<std::size_t>(start - begin);
    }
  }
  return std::string_view::npos;
}

// Whether `word` (no white space in it) begins a word of `text`: it occurs where the text or a
// word starts. Searching for occurrences keeps this a byte search over long texts.
bool begins_some_word(std::string_view word, std::string_view text, std::size_t first) {
  for (std::size_t at = first; at != std::string_view::npos; at = find_bytes(text, word, at + 1)) {
    if (at == 0 || follows_white_space(text, at)) return true;
  }
  return false;
}

bool every_word_begins_a_word(const PreparedQuery& query, std::string_view text) {
  return std::all_of(query.words.begin(), query.words.end(),
                     [&](std::string_view word) { return begins_some_word(word, text, find_bytes(text, word)); });
}

// Characters of `text` passed over before the query's non-space characters were all met in
// order (at most the penalty cap); none when they are not all met or the query has none. Each
// character is met at its first occurrence after the previous one, found by a byte search.
std::optional<std::int32_t> skipped_before_in_order_match(const PreparedQuery& query, std::string_view text) {
  if (query.non_space.empty()) return std::nullopt;
  std::size_t skipped = 0;
  std::size_t pos = 0;
  for (const std::string_view c : query.non_space) {
    const std::size_t found = find_bytes(text, c, pos);
    if (found == std::string_view::npos) return std::nullopt;
    if (skipped < kMaxPenalty) skipped += count_chars(text.substr(pos, found - pos));
    pos = found + c.size();
  }
  return static_cast<std::int32_t>(std::min<std::size_t>(skipped, kMaxPenalty));
}

constexpr std::int32_t kBestScore = 10000;  // of a text equal to the query
// The best score of the in-order tier: every score above it is of a tier whose text holds the
// query (substring and up, 3800 at the least).
constexpr std::int32_t kInOrderTier = 2000;
constexpr std::int32_t kKeywordPenalty = 400;
constexpr std::int32_t kVocabularyPenalty = 700;

// What a text must score for its score less `penalty` to exceed `beat`.
std::int32_t raised(std::int32_t beat, std::int32_t penalty) { return beat == kNoScore ? kNoScore : beat + penalty; }

std::int32_t lowered(std::int32_t score, std::int32_t penalty) {
  return score == kNoScore ? kNoScore : score - penalty;
}

// The texts of an entry read from the entry itself, every one compared.
class EntryTexts {
 public:
  EntryTexts(const SearchEntry& entry, const PreparedQuery& query) : entry_(entry), query_(query) {}
  std::size_t keywords() const { return entry_.keywords.size(); }
  std::size_t vocabulary_terms() const { return entry_.vocabulary_terms.size(); }
  std::int32_t name(std::int32_t beat) const { return score(entry_.name, beat); }
  std::int32_t second_name(std::int32_t beat) const { return score(entry_.second_name, beat); }
  std::int32_t keyword(std::size_t i, std::int32_t beat) const { return score(entry_.keywords[i], beat); }
  std::int32_t vocabulary_term(std::size_t i, std::int32_t beat) const {
    return score(entry_.vocabulary_terms[i], beat);
  }
  std::int32_t summary(std::int32_t beat) const { return score(entry_.summary, beat); }
  std::int32_t description(std::int32_t beat) const { return score(entry_.description, beat); }
  // Whether a text of the document's own (not a vocabulary term) holds the query.
  bool own_text_holds() const {
    const auto holds = [&](std::string_view text) { return text_holds(query_, text, nullptr); };
    return holds(entry_.name) || holds(entry_.second_name) ||
           std::any_of(entry_.keywords.begin(), entry_.keywords.end(), holds) || holds(entry_.summary) ||
           holds(entry_.description);
  }

 private:
  std::int32_t score(std::string_view text, std::int32_t beat) const { return score_above(query_, text, beat); }

  const SearchEntry& entry_;
  const PreparedQuery& query_;
};

// The texts of an entry read from the index's text stores, passing over those whose mask rules
// them out.
class IndexedTexts {
 public:
  IndexedTexts(const SearchIndex& index, std::size_t position, const PreparedQuery& query)
      : index_(index),
        masks_(index.masks[position]),
        names_(index.name_texts.texts.data() + masks_.first_name_text),
        further_(index.further_texts.texts.data() + 2 * position),
        query_(query) {}
  std::size_t keywords() const { return masks_.keywords; }
  std::size_t vocabulary_terms() const { return masks_.vocabulary_terms; }
  std::int32_t name(std::int32_t beat) const { return score(index_.name_texts, names_[0], beat); }
  std::int32_t second_name(std::int32_t beat) const { return score(index_.name_texts, names_[1], beat); }
  std::int32_t keyword(std::size_t i, std::int32_t beat) const { return score(index_.name_texts, names_[2 + i], beat); }
  std::int32_t vocabulary_term(std::size_t i, std::int32_t beat) const {
    return score(index_.name_texts, names_[2 + masks_.keywords + i], beat);
  }
  std::int32_t summary(std::int32_t beat) const { return score(index_.further_texts, further_[0], beat); }
  std::int32_t description(std::int32_t beat) const { return score(index_.further_texts, further_[1], beat); }
  bool own_text_holds() const {
    for (std::size_t i = 0; i < 2 + masks_.keywords; ++i) {
      if (holds(index_.name_texts, names_[i])) return true;
    }
    return holds(index_.further_texts, further_[0]) || holds(index_.further_texts, further_[1]);
  }

 private:
  std::int32_t score(const TextStore& store, const IndexedText& text, std::int32_t beat) const {
    if (!text.mask.covers(query_.mask)) return kNoScore;
    return score_above(query_, store.text(text), text, beat);
  }
  bool holds(const TextStore& store, const IndexedText& text) const {
    return text.mask.covers(query_.mask) && text_holds(query_, store.text(text), &text.word_starts);
  }

  const SearchIndex& index_;
  const EntryMasks& masks_;
  const IndexedText* names_;
  const IndexedText* further_;
  const PreparedQuery& query_;
};

// The best candidate of one entry if it is above `beat`, else kNoScore. A text only counts when
// it beats the best so far (or `beat`), and candidates go in the order of their highest possible
// score, so that the weaker ones (the long further texts above all) are mostly never compared.
// `best` starts at `beat` and only rises; no score is as low as kNoScore. With `holds`, also
// whether a text of the entry's own holds the query: seen in passing when one of them scores
// above the in-order tier, else looked for, unless nothing matched at all.
template <typename Texts>
std::int32_t best_candidate(const Texts& texts, std::int32_t beat, bool* holds) {
  bool held = false;
  const auto own = [&](std::int32_t score) {
    held = held || score > kInOrderTier;
    return score;
  };
  std::int32_t best = beat;
  best = std::max(best, own(texts.name(best)));
  best = std::max(best, own(texts.second_name(best)));
  for (std::size_t i = 0; i < texts.keywords() && best < kBestScore - kKeywordPenalty; ++i) {
    best = std::max(best, lowered(own(texts.keyword(i, raised(best, kKeywordPenalty))), kKeywordPenalty));
  }
  for (std::size_t i = 0; i < texts.vocabulary_terms() && best < kBestScore - kVocabularyPenalty; ++i) {
    best = std::max(best, lowered(texts.vocabulary_term(i, raised(best, kVocabularyPenalty)), kVocabularyPenalty));
  }
  // Summary and description count a third: s / 3 > b holds for a score s >= 0 exactly when
  // s > 3b + 2.
  if (best == kNoScore || best < kBestScore / 3) {
    const std::int32_t third_beat = best == kNoScore ? kNoScore : best * 3 + 2;
    const std::int32_t summary = own(texts.summary(third_beat));
    if (summary != kNoScore) best = std::max(best, summary / 3);
    const std::int32_t description = own(texts.description(third_beat));
    if (description != kNoScore) best = std::max(best, description / 3);
  }
  const std::int32_t result = best == beat ? kNoScore : best;
  // Scored against no bar, a document none of whose texts matched holds the query in none.
  if (holds != nullptr) *holds = held || ((beat != kNoScore || result != kNoScore) && texts.own_text_holds());
  return result;
}

}  // namespace

// These are the tiers above the in-order one, so that a text holds the query exactly when it
// scores above kInOrderTier.
bool text_holds(const PreparedQuery& query, std::string_view text, const ByteMask* word_starts) {
  if (find_bytes(text, query.text) != std::string_view::npos) return true;
  // One word: where it occurs is where it would begin a word.
  if (query.words.size() == 1 && query.words.front().size() == query.text.size()) return false;
  return (word_starts == nullptr || word_starts->covers(query.word_initials)) && every_word_begins_a_word(query, text);
}

PreparedQuery prepare_query(std::string_view query) {
  PreparedQuery prepared;
  prepared.text = query;
  prepared.chars = count_chars(query);
  prepared.words = split_words(query);
  for (const std::string_view word : prepared.words) {
    prepared.word_initials.add(static_cast<unsigned char>(word.front()));
    for (std::size_t pos = 0; pos < word.size();) {
      const std::size_t begin = pos;
      next_code_point(word, pos);
      prepared.non_space.push_back(word.substr(begin, pos - begin));
    }
    for (const char byte : word) prepared.mask.add(static_cast<unsigned char>(byte));
  }
  return prepared;
}

namespace {

// score_above, with what is known of the text: its length in characters, and the bytes that begin
// its words (none: any byte may).
std::int32_t score_known(const PreparedQuery& query, std::string_view text, std::optional<std::size_t> chars,
                         const ByteMask* word_starts, std::int32_t beat) {
  if (text.empty()) return kNoScore;
  // The tiers do not overlap and go down, so once a tier's best cannot beat `beat` no later one can.
  const auto wanted = [&](std::int32_t score) { return score > beat ? score : kNoScore; };
  // The length penalty is only needed once a tier matches; most texts match none.
  const auto penalty = [&] {
    const std::size_t text_chars = chars ? *chars : count_chars(text);
    return static_cast<std::int32_t>(
        text_chars > query.chars ? std::min<std::size_t>(text_chars - query.chars, kMaxPenalty) : 0);
  };
  if (beat >= 10000) return kNoScore;
  if (text.size() == query.text.size() && starts_with(text, query.text)) return 10000;
  if (beat >= 8000) return kNoScore;
  if (starts_with(text, query.text)) return wanted(8000 - penalty());
  if (beat >= 6000) return kNoScore;
  // Every query word must begin a word of the text, so its first byte must begin one.
  const bool words_may_begin = word_starts == nullptr || word_starts->covers(query.word_initials);
  if (query.words.size() == 1 && query.words.front().size() == query.text.size()) {
    // One word: the word-start and substring tiers look for the same bytes, found once here. Where
    // they do not occur, neither tier matches, and a query of one character is not met in order
    // either, so that a short query passes over a long text once.
    const std::size_t first = find_bytes(text, query.text);
    if (first != std::string_view::npos) {
      if (words_may_begin && begins_some_word(query.text, text, first)) return wanted(6000 - penalty());
      if (beat >= 4000) return kNoScore;
      return wanted(4000 - penalty());
    }
    if (beat >= kInOrderTier || query.non_space.size() == 1) return kNoScore;
  } else {
    if (words_may_begin && every_word_begins_a_word(query, text)) return wanted(6000 - penalty());
    if (beat >= 4000) return kNoScore;
    if (find_bytes(text, query.text) != std::string_view::npos) return wanted(4000 - penalty());
    if (beat >= kInOrderTier) return kNoScore;
  }
  if (const auto skipped = skipped_before_in_order_match(query, text)) {
    return wanted(kInOrderTier - penalty() - *skipped);
  }
  return kNoScore;
}

}  // namespace

std::int32_t score_above(const PreparedQuery& query, std::string_view text, std::int32_t beat) {
  return score_known(query, text, std::nullopt, nullptr, beat);
}

std::int32_t score_above(const PreparedQuery& query, std::string_view text, std::optional<std::size_t> chars,
                         std::int32_t beat) {
  return score_known(query, text, chars, nullptr, beat);
}

std::int32_t score_above(const PreparedQuery& query, std::string_view text, const IndexedText& indexed,
                         std::int32_t beat) {
  return score_known(query, text, indexed.chars, &indexed.word_starts, beat);
}

std::optional<std::int32_t> score_prepared(const PreparedQuery& query, std::string_view text) {
  return as_optional(score_above(query, text, kNoScore));
}

std::optional<std::int32_t> as_optional(std::int32_t score) {
  if (score == kNoScore) return std::nullopt;
  return score;
}

std::int32_t score_document_prepared(const SearchEntry& entry, const PreparedQuery& query, std::int32_t beat,
                                     bool* holds) {
  return best_candidate(EntryTexts(entry, query), beat, holds);
}

std::int32_t score_indexed_document(const SearchIndex& index, std::size_t position, const PreparedQuery& query,
                                    std::int32_t beat, bool* holds) {
  if (!index.masks[position].all.covers(query.mask)) {
    // A text that holds the query holds every byte of it.
    if (holds != nullptr) *holds = false;
    return kNoScore;
  }
  return best_candidate(IndexedTexts(index, position, query), beat, holds);
}

}  // namespace detail

std::optional<std::int32_t> score_text(std::string_view query, std::string_view text) {
  return detail::score_prepared(detail::prepare_query(query), text);
}

std::optional<std::int32_t> score_document(const SearchEntry& entry, std::string_view query) {
  return detail::as_optional(detail::score_document_prepared(entry, detail::prepare_query(query)));
}

}  // namespace tolvane::search
