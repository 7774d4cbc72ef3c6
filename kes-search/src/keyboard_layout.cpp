/*
 * Rereads typed text as if the other keyboard layout had been active, Arabic for Latin or the
 * reverse, by looking characters up in kArabicKeys. Each direction has its own converter, and
 * characters without a row pass through. layout_readings runs both on the raw text, normalises the
 * results and keeps those that differ from the query. The search scores them only when the query
 * itself matched nothing closely.
 */
#include "search/keyboard_layout.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "search/normalize.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace {

constexpr char32_t kLam = 0x0644;

bool is_alef_form(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

// The key of the first row whose Arabic text is exactly the one character `c`.
std::optional<char> key_typing(char32_t c) {
  for (const ArabicKey& row : kArabicKeys) {
    std::size_t pos = 0;
    const char32_t first = detail::next_code_point(row.arabic, pos);
    if (first == c && pos == row.arabic.size()) return row.key;
  }
  return std::nullopt;
}

const ArabicKey* row_of_key(char32_t c) {
  if (c >= 0x80) return nullptr;
  for (const ArabicKey& row : kArabicKeys) {
    if (static_cast<char32_t>(row.key) == c) return &row;
  }
  return nullptr;
}

}  // namespace

std::string arabic_layout_to_latin(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  std::optional<char32_t> current = next_significant_char(text, pos);
  while (current) {
    std::optional<char32_t> next = next_significant_char(text, pos);
    // One key types lam and alef together, so the pair becomes a single b: U+0644 U+0627 gives
    // "b", not two letters. Both characters are used up here, hence the fresh read into `current`.
    if (*current == kLam && next && is_alef_form(*next)) {
      out.push_back('b');
      current = next_significant_char(text, pos);
      continue;
    }
    if (const auto key = key_typing(*current)) {
      out.push_back(*key);
    } else {
      detail::append_utf8(out, *current);
    }
    current = next;
  }
  return out;
}

std::string latin_layout_to_arabic(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::string lowered;
  for (std::size_t pos = 0; pos < text.size();) {
    lowered.clear();
    // Lower-casing first lets a capital find its small letter's row; it can yield several code
    // points, hence the inner loop.
    detail::append_full_lower(lowered, detail::next_code_point(text, pos));
    for (std::size_t i = 0; i < lowered.size();) {
      const std::size_t start = i;
      const char32_t c = detail::next_code_point(lowered, i);
      if (const ArabicKey* row = row_of_key(c)) {
        out += row->arabic;
      } else {
        out.append(lowered, start, i - start);
      }
    }
  }
  return out;
}

std::vector<std::string> layout_readings(std::string_view typed, const std::string& normalised) {
  std::vector<std::string> readings;
  for (std::string reading :
       {normalize_text(latin_layout_to_arabic(typed)), normalize_text(arabic_layout_to_latin(typed))}) {
    // A reading equal to the query or to the earlier reading would only be scored again for
    // nothing.
    if (reading.empty() || reading == normalised ||
        std::find(readings.begin(), readings.end(), reading) != readings.end()) {
      continue;
    }
    readings.push_back(std::move(reading));
  }
  return readings;
}

}  // namespace tolvane::search
