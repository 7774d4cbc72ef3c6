#include "bidi/bidi_layout.h"

#include <algorithm>

#include "base/utf8.h"
#include "bidi/bidi.h"
#include "bidi_detail.h"

namespace tolvane::bidi {
namespace detail {

SpaceMetrics measure_space(TextMeasurer& measurer, const FontId& font) {
  SpaceMetrics metrics;
  metrics.height = measurer.layout_section(" ", font)->height;
  const float spaced = measurer.layout_section("a a", font)->width;
  const float joined = measurer.layout_section("aa", font)->width;
  metrics.width = std::max(spaced - joined, 1.0f);
  return metrics;
}

namespace {
char32_t mirrored(char32_t c) {
  switch (c) {
    case U'(':
      return U')';
    case U')':
      return U'(';
    case U'<':
      return U'>';
    case U'>':
      return U'<';
    case U'[':
      return U']';
    case U']':
      return U'[';
    case U'{':
      return U'}';
    case U'}':
      return U'{';
    case 0x00AB:
      return 0x00BB;
    case 0x00BB:
      return 0x00AB;
    default:
      return c;
  }
}
}  // namespace

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> chars;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    next_code_point(text, pos);
    chars.push_back(text.substr(begin, pos - begin));
  }
  return chars;
}

void append_mirrored(std::string& out, std::string_view character) {
  std::size_t pos = 0;
  const char32_t c = next_code_point(character, pos);
  const char32_t m = mirrored(c);
  if (m == c) {
    out.append(character);
  } else {
    append_utf8(out, m);
  }
}

bool has_arabic(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (in_arabic_ranges(next_code_point(text, pos))) return true;
  }
  return false;
}

}  // namespace detail

namespace {

using detail::append_mirrored;
using detail::characters;
using detail::has_arabic;
using detail::measure_space;
using detail::SpaceMetrics;

// One run of a paragraph, ready for line breaking.
struct Item {
  std::vector<TextBlockRef> blocks;  // none for a space
  float width = 0.0f;
  bool rtl = false;
  bool is_space = false;  // lines may break at any space
};

Item make_item(TextMeasurer& measurer, const FontId& font, const DirectionalRun& run, const SpaceMetrics& space) {
  Item item;
  item.rtl = run.rtl;
  item.is_space = run.is_space;
  if (run.is_space) {
    // Every space may end a line, also one inside a run of the other direction (Latin names in
    // an Arabic sentence): lines are broken in logical order and each is then ordered by itself.
    item.width = space.width;
    return item;
  }
  const bool arabic = has_arabic(run.text);
  if (run.rtl) {
    // Arabic letters are turned around by the engine's shaping; other right-to-left text
    // (neutrals resolved to right to left) is reversed here. Both mirror their brackets.
    std::vector<std::string_view> chars = characters(run.text);
    if (!arabic) std::reverse(chars.begin(), chars.end());
    std::string text;
    text.reserve(run.text.size());
    for (const std::string_view c : chars) append_mirrored(text, c);
    item.blocks.push_back(measurer.layout_section(text, font));
  } else if (arabic) {
    // Arabic-Indic digits: one block each, so that shaping cannot turn them around.
    for (const std::string_view c : characters(run.text)) {
      item.blocks.push_back(measurer.layout_section(c, font));
    }
  } else {
    item.blocks.push_back(measurer.layout_section(run.text, font));
  }
  for (const TextBlockRef& block : item.blocks) item.width += block->width;
  return item;
}

BidiLine place_line(const std::vector<Item>& items, std::size_t begin, std::size_t end, bool base_rtl,
                    const SpaceMetrics& space) {
  while (begin < end && items[begin].is_space) ++begin;
  while (end > begin && items[end - 1].is_space) --end;
  std::vector<int> levels;
  levels.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    levels.push_back(detail::run_level(items[i].rtl, base_rtl));
  }
  BidiLine line;
  float tallest = space.height;
  float x = 0.0f;
  for (const std::size_t offset : detail::order_by_levels(levels)) {
    const Item& item = items[begin + offset];
    if (item.is_space) {
      x += item.width;
      continue;
    }
    for (const TextBlockRef& block : item.blocks) {
      line.blocks.push_back({block, x});
      x += block->width;
      tallest = std::max(tallest, block->height);
    }
  }
  line.width = x;
  line.height = tallest + 2.0f;
  return line;
}

// Greedy breaking: a word (the items up to the next space) that does not fit starts a
// new line, unless the current line holds no text yet.
void break_paragraph(const std::vector<Item>& items, bool base_rtl, float wrap_width, const SpaceMetrics& space,
                     std::vector<BidiLine>& lines) {
  std::size_t line_start = 0;
  float width = 0.0f;
  std::size_t i = 0;
  while (true) {
    while (i < items.size() && items[i].is_space) width += items[i++].width;
    if (i == items.size()) break;
    const std::size_t word_start = i;
    float word_width = 0.0f;
    while (i < items.size() && !items[i].is_space) word_width += items[i++].width;
    const bool line_has_text = std::any_of(items.begin() + static_cast<std::ptrdiff_t>(line_start),
                                           items.begin() + static_cast<std::ptrdiff_t>(word_start),
                                           [](const Item& item) { return !item.is_space; });
    if (width + word_width > wrap_width && line_has_text) {
      lines.push_back(place_line(items, line_start, word_start, base_rtl, space));
      line_start = word_start;
      width = word_width;
    } else {
      width += word_width;
    }
  }
  lines.push_back(place_line(items, line_start, items.size(), base_rtl, space));
}

}  // namespace

BidiLayout layout_bidi_paragraphs(TextMeasurer& measurer, std::string_view text, bool base_rtl, const FontId& font,
                                  float wrap_width) {
  const SpaceMetrics space = measure_space(measurer, font);
  BidiLayout layout;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::vector<Item> items;
    for (const DirectionalRun& run : split_directional_runs(text.substr(start, end - start), base_rtl)) {
      items.push_back(make_item(measurer, font, run, space));
    }
    break_paragraph(items, base_rtl, wrap_width, space, layout.lines);
    if (end == text.size()) break;
    start = end + 1;
  }
  for (const BidiLine& line : layout.lines) {
    layout.width = std::max(layout.width, line.width);
    layout.height += line.height;
  }
  return layout;
}

}  // namespace tolvane::bidi
