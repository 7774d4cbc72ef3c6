/*
 * Shortens text to a width measured by the caller's width_of. fit_with_ellipsis cuts at the end,
 * while fit_keeping_whole tries to keep one part uncut, such as a version, by giving up the words
 * around it in steps.
 */
#include "ui/widgets/text_fit_model.h"

#include <vector>

namespace tolvane::ui {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, and a cut in front of one would split a
// character.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string with_ellipsis(std::string_view prefix) {
  while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t')) prefix.remove_suffix(1);
  std::string shown(prefix);
  shown += kEllipsis;
  return shown;
}

}  // namespace

std::string fit_with_ellipsis(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width_of) {
  if (width_of(text) <= max_width) return std::string(text);
  // Every place a character starts, after the first: the prefixes that may be kept.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!continuation_byte(text[i])) cuts.push_back(i);
  }
  // Binary search for the longest prefix that fits, which relies on width growing with length.
  // With five cuts it tries index 2 first, then index 4 if that fitted or index 1 if it did not.
  std::size_t low = 0;
  std::size_t high = cuts.size();
  // This is the result when no prefix fits, even if the ellipsis alone is wider than max_width.
  std::string best(kEllipsis);
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    std::string candidate = with_ellipsis(text.substr(0, cuts[mid]));
    if (width_of(candidate) <= max_width) {
      best = std::move(candidate);
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return best;
}

std::string fit_keeping_whole(std::string_view text, std::string_view whole, float max_width,
                              const std::function<float(std::string_view)>& width_of) {
  const std::size_t at = whole.empty() ? std::string_view::npos : text.find(whole);
  std::string plain = fit_with_ellipsis(text, max_width, width_of);
  if (at == std::string_view::npos || plain == text) return plain;
  // The words after the version give way first ("1.4.2 aktual…").
  const std::size_t kept = plain.ends_with(kEllipsis) ? plain.size() - kEllipsis.size() : plain.size();
  // In "Update 1.4.2 aktuell" the version ends at byte 7 + 5 = 12, so a cut that keeps 12 bytes or
  // more leaves it whole.
  if (kept >= at + whole.size()) return plain;
  // Then those before it ("Upd… 1.4.2"), then all of them.
  std::string_view before = text.substr(0, at);
  const std::string_view rest = text.substr(at);
  const bool spaced = !before.empty() && (before.back() == ' ' || before.back() == '\t');
  while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.remove_suffix(1);
  const auto joined = [&](std::string_view head) {
    std::string line(head);
    if (spaced) line += ' ';
    line += rest;
    return line;
  };
  if (!before.empty()) {
    // The width tested is that of the joined line, so the head gets just the room the rest leaves.
    const std::string head =
        fit_with_ellipsis(before, max_width, [&](std::string_view candidate) { return width_of(joined(candidate)); });
    // A lone ellipsis means none of the leading words fitted. That fallback comes back unmeasured,
    // hence the second width check.
    if (head != kEllipsis && width_of(joined(head)) <= max_width) return joined(head);
  }
  if (width_of(rest) <= max_width) return std::string(rest);
  if (width_of(whole) <= max_width) return std::string(whole);
  // Not even the version fits: it is cut like any text.
  return plain;
}

}  // namespace tolvane::ui
