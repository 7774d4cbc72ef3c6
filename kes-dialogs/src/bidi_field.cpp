#include "bidi/bidi_field.h"

#include <algorithm>
#include <string>

#include "bidi/bidi.h"
#include "bidi_detail.h"

namespace tolvane::bidi {
namespace {

using detail::append_mirrored;
using detail::characters;

// Lays one block at `x` and returns its width.
float place(BidiFieldLayout& layout, TextBlockRef block, float x) {
  const float width = block->width;
  layout.height = std::max(layout.height, block->height);
  layout.blocks.push_back({std::move(block), x});
  return width;
}

// A run shaped as one block: the characters' edges come from the widths of the run's logical
// prefixes, which follow shaping (joined Arabic is narrower than its letters one by one). A right
// to left run grows leftwards from its right edge.
float place_shaped_run(BidiFieldLayout& layout, TextMeasurer& measurer, const FontId& font,
                       const std::vector<std::string_view>& chars, std::size_t begin, bool rtl, float x) {
  std::string text;
  for (const std::string_view c : chars) {
    if (rtl) {
      append_mirrored(text, c);
    } else {
      text.append(c);
    }
  }
  const float width = place(layout, measurer.layout_section(text, font), x);
  std::string prefix;
  float before = 0.0f;
  std::size_t offset = begin;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (rtl) {
      append_mirrored(prefix, chars[i]);
    } else {
      prefix.append(chars[i]);
    }
    const float after =
        i + 1 == chars.size() ? width : std::clamp(measurer.layout_section(prefix, font)->width, before, width);
    FieldChar c{offset, offset + chars[i].size(), rtl, 0.0f, 0.0f};
    c.left = rtl ? x + width - after : x + before;
    c.right = rtl ? x + width - before : x + after;
    layout.chars.push_back(c);
    offset = c.end;
    before = after;
  }
  return width;
}

}  // namespace

BidiFieldLayout layout_bidi_field(TextMeasurer& measurer, std::string_view text, bool base_rtl, const FontId& font) {
  BidiFieldLayout layout;
  layout.base_rtl = base_rtl;
  const detail::SpaceMetrics space = detail::measure_space(measurer, font);
  layout.height = space.height;
  const std::vector<DirectionalRun> runs = split_directional_runs(text, base_rtl);
  std::vector<std::size_t> starts;
  std::size_t offset = 0;
  for (const DirectionalRun& run : runs) {
    starts.push_back(offset);
    offset += run.text.size();
  }
  float x = 0.0f;
  for (const std::size_t index : reorder_by_levels(runs, base_rtl)) {
    const DirectionalRun& run = runs[index];
    const std::size_t begin = starts[index];
    const std::vector<std::string_view> pieces = characters(run.text);
    if (run.is_space) {
      layout.chars.push_back({begin, begin + run.text.size(), run.rtl, x, x + space.width});
      x += space.width;
    } else if (detail::has_arabic(run.text) && run.rtl) {
      x += place_shaped_run(layout, measurer, font, pieces, begin, true, x);
    } else if (run.rtl || detail::has_arabic(run.text)) {
      // Neutrals turned right to left and Arabic-Indic digits: a block per character, so that
      // neither the order nor shaping can turn them around. Right to left ones are laid out last
      // character first.
      std::vector<FieldChar> placed;
      std::size_t at = begin;
      for (const std::string_view piece : pieces) {
        placed.push_back({at, at + piece.size(), run.rtl, 0.0f, 0.0f});
        at += piece.size();
      }
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::size_t i = run.rtl ? pieces.size() - 1 - k : k;
        std::string one;
        if (run.rtl) {
          append_mirrored(one, pieces[i]);
        } else {
          one.assign(pieces[i]);
        }
        placed[i].left = x;
        x += place(layout, measurer.layout_section(one, font), x);
        placed[i].right = x;
      }
      layout.chars.insert(layout.chars.end(), placed.begin(), placed.end());
    } else {
      x += place_shaped_run(layout, measurer, font, pieces, begin, false, x);
    }
  }
  std::sort(layout.chars.begin(), layout.chars.end(),
            [](const FieldChar& a, const FieldChar& b) { return a.begin < b.begin; });
  layout.width = x;
  return layout;
}

float field_caret_x(const BidiFieldLayout& layout, std::size_t offset) {
  if (layout.chars.empty()) return 0.0f;
  const auto after = std::lower_bound(layout.chars.begin(), layout.chars.end(), offset,
                                      [](const FieldChar& c, std::size_t o) { return c.end <= o; });
  if (after == layout.chars.begin()) {
    const FieldChar& first = layout.chars.front();
    return first.rtl ? first.right : first.left;
  }
  const FieldChar& before = *(after - 1);
  if (after != layout.chars.end() && after->begin < offset) {
    // Inside a character (not a boundary): its start.
    return after->rtl ? after->right : after->left;
  }
  return before.rtl ? before.left : before.right;
}

std::size_t field_offset_at(const BidiFieldLayout& layout, float x) {
  if (layout.chars.empty()) return 0;
  if (layout.base_rtl) {
    // A right-to-left field's text lies against its right edge: a click in the empty part to its
    // left is past the text's end, one to its right before its start, whatever the characters
    // nearest the click read (Latin at the end of an Arabic line, for one).
    float left = layout.chars.front().left;
    float right = layout.chars.front().right;
    std::size_t end = 0;
    for (const FieldChar& c : layout.chars) {
      left = std::min(left, c.left);
      right = std::max(right, c.right);
      end = std::max(end, c.end);
    }
    if (x < left) return end;
    if (x > right) return 0;
  }
  const FieldChar* nearest = &layout.chars.front();
  float distance = -1.0f;
  for (const FieldChar& c : layout.chars) {
    const float d = x < c.left ? c.left - x : x > c.right ? x - c.right : 0.0f;
    if (distance < 0.0f || d < distance) {
      distance = d;
      nearest = &c;
    }
  }
  const bool left_half = x < (nearest->left + nearest->right) / 2;
  return left_half != nearest->rtl ? nearest->begin : nearest->end;
}

std::vector<FieldSpan> field_selection_spans(const BidiFieldLayout& layout, std::size_t from, std::size_t to) {
  if (from > to) std::swap(from, to);
  std::vector<FieldSpan> spans;
  for (const FieldChar& c : layout.chars) {
    if (c.begin >= from && c.end <= to && c.right > c.left) spans.push_back({c.left, c.right});
  }
  std::sort(spans.begin(), spans.end(), [](const FieldSpan& a, const FieldSpan& b) { return a.left < b.left; });
  std::vector<FieldSpan> merged;
  for (const FieldSpan& span : spans) {
    if (!merged.empty() && span.left <= merged.back().right + 0.5f) {
      merged.back().right = std::max(merged.back().right, span.right);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

}  // namespace tolvane::bidi
