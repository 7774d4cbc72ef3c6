#include "bidi/bidi_layout.h"

#include <algorithm>
#include <utility>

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

// Whether a run is laid out as one block: not a space, nor left-to-right text with Arabic-range
// characters (Arabic-Indic digits), which is a block per character.
bool single_block(const DirectionalRun& run, bool arabic) { return !run.is_space && (run.rtl || !arabic); }

// The text of a right-to-left run's block. Arabic letters are turned around by the engine's
// shaping; other right-to-left text (neutrals resolved to right to left) is reversed here. Both
// mirror their brackets.
std::string right_to_left_text(const DirectionalRun& run, bool arabic) {
  std::vector<std::string_view> chars = characters(run.text);
  if (!arabic) std::reverse(chars.begin(), chars.end());
  std::string text;
  text.reserve(run.text.size());
  for (const std::string_view c : chars) append_mirrored(text, c);
  return text;
}

Item item_of(const DirectionalRun& run, std::vector<TextBlockRef> blocks) {
  Item item;
  item.rtl = run.rtl;
  item.blocks = std::move(blocks);
  for (const TextBlockRef& block : item.blocks) item.width += block->width;
  return item;
}

Item make_item(TextMeasurer& measurer, const FontId& font, const DirectionalRun& run, const SpaceMetrics& space) {
  if (run.is_space) {
    // Every space may end a line, also one inside a run of the other direction (Latin names in
    // an Arabic sentence): lines are broken in logical order and each is then ordered by itself.
    Item item;
    item.rtl = run.rtl;
    item.is_space = true;
    item.width = space.width;
    return item;
  }
  const bool arabic = has_arabic(run.text);
  if (run.rtl) return item_of(run, {measurer.layout_section(right_to_left_text(run, arabic), font)});
  if (!arabic) return item_of(run, {measurer.layout_section(run.text, font)});
  // Arabic-Indic digits: one block each, so that shaping cannot turn them around.
  std::vector<TextBlockRef> blocks;
  for (const std::string_view c : characters(run.text)) blocks.push_back(measurer.layout_section(c, font));
  return item_of(run, std::move(blocks));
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

}  // namespace

// Bytes of a paragraph split into runs for one unit of work.
constexpr std::size_t kSplitBytesPerUnit = 8;
// A run longer than this is laid out a part at a time where the measurer can, so that one word of
// thousands of letters does not cost a step its shaping whole.
constexpr std::size_t kRunInPartBytes = 1024;

// Lines are broken greedily: a word (the items up to the next space) that does not fit starts a
// new line, unless the line holds no text yet. The breaking goes on as the items of a paragraph
// come in, one word as soon as the item after it (or the paragraph's end) shows that it is whole.
struct ParagraphLayouter::State {
  std::string text;
  bool base_rtl = false;
  FontId font;
  float wrap_width = 0.0f;
  BidiLayout layout;
  std::size_t units = 0;
  bool done = false;
  bool space_measured = false;
  SpaceMetrics space;

  // The paragraph in hand: [paragraph_start, paragraph_end) of the text, split into `runs`, of
  // which the first `items.size()` are measured.
  bool in_paragraph = false;
  std::size_t paragraph_start = 0;
  std::size_t paragraph_end = 0;
  std::vector<DirectionalRun> runs;
  std::vector<Item> items;
  std::vector<std::size_t> item_ends;  // bytes into the paragraph after each item
  // The next item's run, when it is long and being laid out a part at a time.
  std::unique_ptr<SectionInPart> section;
  // Where the breaking stands: the first item of the open line, its width so far, the next item
  // not yet broken and whether the open line has a word.
  std::size_t line_start = 0;
  float width = 0.0f;
  std::size_t next = 0;
  bool line_has_text = false;

  void add_line(BidiLine line) {
    layout.width = std::max(layout.width, line.width);
    layout.height += line.height;
    layout.lines.push_back(std::move(line));
  }

  // Breaks what the measured items allow: the spaces, and each word followed by an item or by the
  // paragraph's end (`whole`).
  void break_items(bool whole) {
    while (true) {
      while (next < items.size() && items[next].is_space) width += items[next++].width;
      if (next == items.size()) return;
      std::size_t word_end = next;
      while (word_end < items.size() && !items[word_end].is_space) ++word_end;
      if (word_end == items.size() && !whole) return;
      const std::size_t word_start = next;
      float word_width = 0.0f;
      for (; next < word_end; ++next) word_width += items[next].width;
      if (width + word_width > wrap_width && line_has_text) {
        add_line(place_line(items, line_start, word_start, base_rtl, space));
        line_start = word_start;
        width = word_width;
      } else {
        width += word_width;
      }
      line_has_text = true;
    }
  }

  void finish_paragraph() {
    break_items(true);
    add_line(place_line(items, line_start, items.size(), base_rtl, space));
    in_paragraph = false;
    runs.clear();
    items.clear();
    item_ends.clear();
    line_start = 0;
    width = 0.0f;
    next = 0;
    line_has_text = false;
    if (paragraph_end == text.size()) {
      done = true;
    } else {
      paragraph_start = paragraph_end + 1;
    }
  }
};

ParagraphLayouter::ParagraphLayouter(std::string_view text, bool base_rtl, FontId font, float wrap_width)
    : state_(std::make_unique<State>()) {
  state_->text.assign(text);
  state_->base_rtl = base_rtl;
  state_->font = std::move(font);
  state_->wrap_width = wrap_width;
}

ParagraphLayouter::~ParagraphLayouter() = default;
ParagraphLayouter::ParagraphLayouter(ParagraphLayouter&&) noexcept = default;
ParagraphLayouter& ParagraphLayouter::operator=(ParagraphLayouter&&) noexcept = default;

bool ParagraphLayouter::advance(TextMeasurer& measurer, std::size_t budget) {
  State& s = *state_;
  std::size_t spent = 0;
  if (budget > 0 && !s.space_measured && !s.done) {
    s.space = measure_space(measurer, s.font);
    s.space_measured = true;
    spent += 3;
  }
  while (!s.done && spent < budget) {
    if (!s.in_paragraph) {
      const std::size_t end = std::min(s.text.find('\n', s.paragraph_start), s.text.size());
      // Splitting costs a small part of what shaping does a byte (less than an eighth on long notes).
      spent += (end - s.paragraph_start) / kSplitBytesPerUnit + 1;
      s.paragraph_end = end;
      s.runs = split_directional_runs(std::string_view(s.text).substr(s.paragraph_start, end - s.paragraph_start),
                                      s.base_rtl);
      s.items.reserve(s.runs.size());
      s.item_ends.reserve(s.runs.size());
      s.in_paragraph = true;
    }
    while (s.items.size() < s.runs.size() && spent < budget) {
      const DirectionalRun& run = s.runs[s.items.size()];
      if (!s.section && !run.is_space && run.text.size() > kRunInPartBytes) {
        const bool arabic = has_arabic(run.text);
        if (single_block(run, arabic)) {
          if (run.rtl) {
            // Turning the text around costs about what splitting it did.
            spent += run.text.size() / kSplitBytesPerUnit;
            s.section = measurer.begin_section(right_to_left_text(run, arabic), s.font);
          } else {
            s.section = measurer.begin_section(run.text, s.font);
          }
        }
      }
      if (s.section) {
        if (spent >= budget) break;
        SectionPart part = measurer.continue_section(*s.section, budget - spent);
        spent += part.units;
        if (part.block == nullptr) break;
        s.section.reset();
        s.items.push_back(item_of(run, {std::move(part.block)}));
        spent += 1;
      } else {
        const std::optional<std::uint64_t> before = measurer.shaped_bytes();
        s.items.push_back(make_item(measurer, s.font, run, s.space));
        const std::optional<std::uint64_t> after = measurer.shaped_bytes();
        spent += 1 + (before && after ? static_cast<std::size_t>(*after - *before) : run.text.size());
      }
      s.item_ends.push_back((s.item_ends.empty() ? 0 : s.item_ends.back()) + run.text.size());
    }
    if (s.items.size() < s.runs.size()) {
      s.break_items(false);
      break;
    }
    s.finish_paragraph();
  }
  s.units += spent;
  return s.done;
}

bool ParagraphLayouter::done() const { return state_->done; }

const BidiLayout& ParagraphLayouter::layout() const { return state_->layout; }

std::size_t ParagraphLayouter::laid_out_bytes() const {
  const State& s = *state_;
  if (s.done) return s.text.size();
  if (!s.in_paragraph || s.line_start == 0) return s.paragraph_start;
  return s.paragraph_start + s.item_ends[s.line_start - 1];
}

std::size_t ParagraphLayouter::units() const { return state_->units; }

BidiLayout ParagraphLayouter::take_layout() { return std::exchange(state_->layout, BidiLayout{}); }

BidiLayout layout_bidi_paragraphs(TextMeasurer& measurer, std::string_view text, bool base_rtl, const FontId& font,
                                  float wrap_width) {
  ParagraphLayouter layouter(text, base_rtl, font, wrap_width);
  layouter.advance(measurer, static_cast<std::size_t>(-1));
  return layouter.take_layout();
}

}  // namespace tolvane::bidi
