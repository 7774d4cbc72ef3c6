#include "ui/views/toasts/toasts_model.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "base/utf8.h"
#include "bidi/bidi.h"
#include "ui/app/frame_geometry.h"

namespace tolvane::ui {
namespace {

float round_to_32nd(float x) { return std::round(x * 32.0f) / 32.0f; }

}  // namespace

Rect toast_column(const Rect& screen, float height) {
  const Vec2 anchor = toast_anchor(screen);
  return {round_to_32nd(anchor.x - kToastWidth), anchor.y - height, round_to_32nd(anchor.x), anchor.y};
}

Shadow toast_shadow(const Palette& palette) {
  return {{0.0f, 8.0f}, 24.0f, 0.0f, premultiplied(0x000000, palette.dark ? 140 : 36)};
}

Colour toast_tone(const Palette& palette, const Toast& toast) { return toast.error ? palette.danger : palette.success; }

void remove_clicked_toast(std::vector<Toast>& toasts, const std::vector<bool>& clicked) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < clicked.size() && i < toasts.size(); ++i) {
    if (clicked[i]) last = i;
  }
  if (last) toasts.erase(toasts.begin() + static_cast<std::ptrdiff_t>(*last));
}

namespace {

// Whether `c` joins the character before it: a mark, a joiner.
bool joins_previous(char32_t c) {
  const auto kind =
      static_cast<UGraphemeClusterBreak>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK));
  return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
}

struct Char {
  std::size_t begin = 0;
  std::size_t end = 0;
  char32_t c = 0;
  bool strong = false;  // a letter or a digit, whose direction no neighbour changes
  bool rtl = false;     // its direction, resolved over the whole paragraph
};

// A place where a line may end: it ends at `end` and the next one begins at `next` (past the
// spaces that part them).
struct Cut {
  std::size_t end = 0;
  std::size_t next = 0;
  bool space = false;
  char before = 0;  // the ASCII character before it, for the separators a path breaks after
};

std::vector<Char> characters_of(std::string_view paragraph, bool rtl) {
  std::vector<Char> chars;
  for (std::size_t at = 0; at < paragraph.size();) {
    Char ch;
    ch.begin = at;
    ch.c = next_code_point(paragraph, at);
    ch.end = at;
    ch.strong = bidi::bidi_class(ch.c) != bidi::BidiClass::Neutral;
    chars.push_back(ch);
  }
  // The layout's own resolution, run by run, in logical order.
  std::size_t index = 0;
  for (const bidi::DirectionalRun& run : bidi::split_directional_runs(paragraph, rtl)) {
    for (std::size_t at = 0; at < run.text.size() && index < chars.size(); ++index) {
      chars[index].rtl = run.rtl;
      at += chars[index].end - chars[index].begin;
    }
  }
  return chars;
}

// The places a paragraph may break. On a line of its own, the character beside a break keeps its
// direction when it is a letter or a digit, or when it took the paragraph's direction anyway.
std::vector<Cut> cuts_of(const std::vector<Char>& chars, bool rtl) {
  const auto keeps = [&](std::size_t i) { return chars[i].strong || chars[i].rtl == rtl; };
  std::vector<Cut> cuts;
  for (std::size_t i = 1; i < chars.size(); ++i) {
    if (chars[i].c == U' ') {
      std::size_t next = i;
      while (next < chars.size() && chars[next].c == U' ') ++next;
      if (next < chars.size() && chars[i - 1].c != U' ' && keeps(i - 1) && keeps(next))
        cuts.push_back({chars[i].begin, chars[next].begin, true, 0});
      i = next - 1;
      continue;
    }
    if (chars[i - 1].c == U' ' || joins_previous(chars[i].c) || chars[i - 1].c == U'\u200D') continue;
    if (!keeps(i - 1) || !keeps(i)) continue;
    const char before = chars[i - 1].c < 0x80 ? static_cast<char>(chars[i - 1].c) : 0;
    cuts.push_back({chars[i].begin, chars[i].begin, false, before});
  }
  return cuts;
}

void break_paragraph(std::string_view paragraph, bool rtl, float width, const MeasureLine& measure,
                     std::vector<std::string>& lines) {
  const std::vector<Char> chars = characters_of(paragraph, rtl);
  const std::vector<Cut> cuts = cuts_of(chars, rtl);
  std::size_t start = 0;
  std::size_t first = 0;  // the first cut past `start`
  while (true) {
    while (first < cuts.size() && cuts[first].end <= start) ++first;
    if (first == cuts.size() || measure(paragraph.substr(start)) <= width) {
      lines.emplace_back(paragraph.substr(start));
      return;
    }
    const auto fits = [&](const Cut& cut) { return measure(paragraph.substr(start, cut.end - start)) <= width; };
    // The furthest cut whose line fits.
    std::size_t low = first;
    std::size_t high = cuts.size();
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (fits(cuts[middle])) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    // Nothing fits: the shortest line there is, wider than the toast.
    std::size_t chosen = low == first ? first : low - 1;
    if (low > first) {
      // Words stay whole where a space lets them; a word wider than the line breaks after a
      // separator late enough on it, so that a path's parts stay whole.
      std::optional<std::size_t> at_space;
      for (std::size_t i = chosen + 1; i-- > first && !at_space;) {
        if (cuts[i].space) at_space = i;
      }
      if (at_space) {
        chosen = *at_space;
      } else {
        bool found = false;
        for (const std::string_view marks : {std::string_view("/\\"), std::string_view(".-_?&=,;:+#~@")}) {
          for (std::size_t i = chosen + 1; !found && i-- > first;) {
            if (marks.find(cuts[i].before) == std::string_view::npos || cuts[i].before == 0) continue;
            if (measure(paragraph.substr(start, cuts[i].end - start)) < width / 2) break;
            chosen = i;
            found = true;
          }
          if (found) break;
        }
      }
    }
    lines.emplace_back(paragraph.substr(start, cuts[chosen].end - start));
    start = cuts[chosen].next;
  }
}

}  // namespace

std::vector<std::string> toast_lines(std::string_view text, bool rtl, float width, const MeasureLine& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    break_paragraph(text.substr(start, end - start), rtl, width, measure, lines);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace tolvane::ui
