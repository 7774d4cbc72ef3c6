/*
 * Reduces text to the form in which queries and indexed texts are compared: lower-case letters and
 * digits, with single spaces between words. normalize_text composes the input, then drops, folds
 * or turns into a space one code point at a time. split_words and next_significant_char walk text
 * the same way for other callers, and the latter shares is_ignorable.
 */
#include "search/normalize.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

#include <algorithm>

#include "unicode_text.h"

namespace tolvane::search {
namespace {

using detail::next_code_point;

// Maps one code point to one, so letter variants and digit sets compare equal: U+0663 and U+06F3
// both become '3'.
char32_t fold(char32_t c) {
  switch (c) {
    case 0x0622:  // alef with madda above
    case 0x0623:  // alef with hamza above
    case 0x0625:  // alef with hamza below
    case 0x0671:  // alef wasla
      return 0x0627;
    case 0x0629:  // teh marbuta
      return 0x0647;
    case 0x0649:  // alef maksura
      return 0x064A;
    default:
      break;
  }
  if (c >= 0x0660 && c <= 0x0669) return U'0' + (c - 0x0660);
  if (c >= 0x06F0 && c <= 0x06F9) return U'0' + (c - 0x06F0);
  return c;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return (static_cast<unsigned char>(byte) & 0x80) == 0; });
}

// Canonically equivalent spellings (a letter with a combining accent, or its precomposed form)
// must fold alike, so a text that is not in NFC is composed first; without it a combining mark,
// being no letter, would split its word in two.
std::string_view composed(std::string_view text, std::string& storage) {
  // ASCII is already in NFC, so it never needs ICU. When composing does happen, the result views
  // `storage`, which must outlive it; on an ICU failure the text is used as it came.
  if (is_ascii(text)) return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return text;
  const icu::StringPiece piece(text.data(), static_cast<std::int32_t>(text.size()));
  if (nfc->isNormalizedUTF8(piece, status) || U_FAILURE(status)) return text;
  icu::StringByteSink<std::string> sink(&storage, static_cast<std::int32_t>(text.size()));
  nfc->normalizeUTF8(0, piece, sink, nullptr, status);
  if (U_FAILURE(status)) return text;
  return storage;
}

}  // namespace

// Arabic marks, tatweel and invisible formatting characters, which may stand inside a word without
// changing which word it is.
bool is_ignorable(char32_t c) {
  return (c >= 0x0610 && c <= 0x061A) || c == 0x061C || c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
         (c >= 0x06EA && c <= 0x06ED) || (c >= 0x08D3 && c <= 0x08FF) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::string normalize_text(std::string_view input) {
  std::string out;
  if (input.empty()) return out;
  std::string storage;
  const std::string_view text = composed(input, storage);
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    // This must come before the alphanumeric test, or a vowel mark or zero-width character would
    // split its word in two.
    if (is_ignorable(c)) continue;
    const char32_t folded = fold(c);
    if (!detail::is_alphanumeric(folded)) {
      pending_space = true;
      continue;
    }
    // The space is written only once another kept character follows, so runs collapse and none
    // leads or trails: "--a, b!" gives "a b".
    if (pending_space && !out.empty()) out.push_back(' ');
    pending_space = false;
    // Lower-casing alone would leave U+00DF as it is, and "straße" would not match "STRASSE".
    if (folded == 0x00DF || folded == 0x1E9E) {
      out += "ss";
    } else {
      detail::append_full_lower(out, folded);
    }
  }
  return out;
}

// The words are views into `text`, which must outlive them; empty or all-space text gives none.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    const bool space = detail::is_unicode_whitespace(next_code_point(text, pos));
    if (space && in_word) words.push_back(text.substr(word_start, begin - word_start));
    if (!space && !in_word) word_start = begin;
    in_word = !space;
  }
  if (in_word) words.push_back(text.substr(word_start));
  return words;
}

// Leaves `pos` just past the character returned, so repeated calls walk the text; none means the
// end was reached.
std::optional<char32_t> next_significant_char(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    const char32_t c = next_code_point(text, pos);
    if (!is_ignorable(c)) return c;
  }
  return std::nullopt;
}

}  // namespace tolvane::search
