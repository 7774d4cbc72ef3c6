/*
 * Turns UTF-8 text in logical order into runs of one direction and works out the order in which
 * those runs stand on screen. Code points are classified first, neutrals then take a direction
 * from their neighbours, and the result is gathered into runs, with each space kept as a run of
 * its own. The runs are mapped to levels, and reversing stretches of levels gives indices in
 * visual order. Splitting and reordering need the same paragraph direction, since both depend on
 * it.
 */
#include "bidi/bidi.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.h"
#include "bidi_detail.h"

namespace tolvane::bidi {
namespace detail {

std::vector<std::size_t> order_by_levels(const std::vector<int>& levels) {
  std::vector<std::size_t> order(levels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const int highest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
  // Levels {1, 2, 2} start as 0 1 2; level 2 turns the last two around to 0 2 1, then level 1
  // turns the whole row around to 1 2 0, so the level 2 items read forwards again. Level 0 is
  // never reversed.
  for (int level = highest; level >= 1; --level) {
    for (std::size_t start = 0; start < order.size();) {
      if (levels[order[start]] < level) {
        ++start;
        continue;
      }
      std::size_t end = start;
      while (end < order.size() && levels[order[end]] >= level) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(start),
                   order.begin() + static_cast<std::ptrdiff_t>(end));
      start = end;
    }
  }
  return order;
}

}  // namespace detail

namespace {

struct ClassifiedChar {
  std::size_t begin;
  std::size_t end;
  char32_t c;
  BidiClass direction;  // Neutral only until neutrals are resolved
};

bool european_digit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9); }

bool number_terminator(char32_t c) { return u_charDirection(static_cast<UChar32>(c)) == U_EUROPEAN_NUMBER_TERMINATOR; }

std::vector<ClassifiedChar> classify(std::string_view text) {
  std::vector<ClassifiedChar> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    const char32_t c = next_code_point(text, pos);
    chars.push_back({begin, pos, c, bidi_class(c)});
  }
  // Signs such as "%", "$" or "°" go with the number they touch ("40%" stays "40%" in an
  // Arabic sentence) instead of resolving like other neutrals.
  for (std::size_t start = 0; start < chars.size();) {
    if (!number_terminator(chars[start].c)) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < chars.size() && number_terminator(chars[end].c)) ++end;
    // Only the characters right beside the stretch count, so in "5 %" the space leaves the sign
    // neutral. The digits U+0660 to U+0669 do not count here.
    const bool touches_number =
        (start > 0 && european_digit(chars[start - 1].c)) || (end < chars.size() && european_digit(chars[end].c));
    if (touches_number) {
      for (std::size_t i = start; i < end; ++i) chars[i].direction = BidiClass::Ltr;
    }
    start = end;
  }
  return chars;
}

// A stretch of neutrals takes the class of its neighbours when they agree (the paragraph
// direction stands in at either end of the text), else the paragraph direction.
void resolve_neutrals(std::vector<ClassifiedChar>& chars, bool base_rtl) {
  const BidiClass base = base_rtl ? BidiClass::Rtl : BidiClass::Ltr;
  for (std::size_t start = 0; start < chars.size();) {
    if (chars[start].direction != BidiClass::Neutral) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < chars.size() && chars[end].direction == BidiClass::Neutral) ++end;
    // The stretch is maximal, so both neighbours already have a direction. With a left-to-right
    // base, the space in "ab سلم" lies between Ltr and Rtl and becomes Ltr.
    const BidiClass before = start == 0 ? base : chars[start - 1].direction;
    const BidiClass after = end == chars.size() ? base : chars[end].direction;
    const BidiClass resolved = before == after ? before : base;
    for (std::size_t i = start; i < end; ++i) chars[i].direction = resolved;
    start = end;
  }
}

}  // namespace

bool in_arabic_ranges(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

BidiClass bidi_class(char32_t c) {
  // Tested first because the Arabic-Indic digits lie inside the Arabic ranges and would otherwise
  // come out as Rtl.
  if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) {
    return BidiClass::Ltr;
  }
  // The Arabic decimal and thousands separators fall through to Neutral, so between two digits
  // they resolve to Ltr and do not split the number.
  if (in_arabic_ranges(c) && c != 0x066B && c != 0x066C) return BidiClass::Rtl;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return BidiClass::Ltr;
  if (c < 0x00AA) return BidiClass::Neutral;
  // Letters of the other right-to-left scripts (Hebrew, Syriac, ...) land here as Ltr too.
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ? BidiClass::Ltr : BidiClass::Neutral;
}

bool first_strong_rtl(std::string_view text, bool fallback) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    // Digits are Ltr to bidi_class but do not decide the paragraph: "40 سلم" is right to left.
    // Text of digits and neutrals alone gets the fallback.
    if (european_digit(c) || (c >= 0x0660 && c <= 0x0669)) continue;
    const BidiClass direction = bidi_class(c);
    if (direction != BidiClass::Neutral) return direction == BidiClass::Rtl;
  }
  return fallback;
}

// The runs' texts joined in order give back the input; the layouts rely on this when they sum run
// sizes into byte offsets.
std::vector<DirectionalRun> split_directional_runs(std::string_view text, bool base_rtl) {
  std::vector<ClassifiedChar> chars = classify(text);
  resolve_neutrals(chars, base_rtl);
  std::vector<DirectionalRun> runs;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const ClassifiedChar& ch = chars[i];
    const bool rtl = ch.direction == BidiClass::Rtl;
    const bool space = ch.c == U' ';
    // Inside a right-to-left run, Arabic letters and the neutrals around them part, so that
    // layout can keep the letters for shaping and mirror the rest.
    const bool starts_run = runs.empty() || rtl != runs.back().rtl || space || runs.back().is_space ||
                            (rtl && in_arabic_ranges(ch.c) != in_arabic_ranges(chars[i - 1].c));
    if (starts_run) runs.push_back({std::string(), rtl, space});
    runs.back().text.append(text.substr(ch.begin, ch.end - ch.begin));
  }
  return runs;
}

std::vector<std::size_t> reorder_by_levels(const std::vector<DirectionalRun>& runs, bool base_rtl) {
  std::vector<int> levels;
  levels.reserve(runs.size());
  for (const DirectionalRun& run : runs) levels.push_back(detail::run_level(run.rtl, base_rtl));
  return detail::order_by_levels(levels);
}

// Characters inside a run keep their logical order and brackets are not mirrored. With a
// right-to-left base, "سلم ab" has levels 1, 1, 2 and gives "ab", the space, then the Arabic word.
std::string visual_order(std::string_view text, bool base_rtl) {
  const std::vector<DirectionalRun> runs = split_directional_runs(text, base_rtl);
  std::string out;
  out.reserve(text.size());
  for (const std::size_t index : reorder_by_levels(runs, base_rtl)) out += runs[index].text;
  return out;
}

}  // namespace tolvane::bidi
