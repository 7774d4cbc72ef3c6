#pragma once
// Laying out mixed-direction paragraphs as lines of text blocks, and painting them aligned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bidi/text_engine_seam.h"

namespace tolvane::bidi {

struct PlacedBlock {
  TextBlockRef block;
  float x = 0.0f;  // points from the left edge of the line
};

struct BidiLine {
  std::vector<PlacedBlock> blocks;  // left to right
  float width = 0.0f;               // x after the last run
  float height = 0.0f;              // tallest block or the space height, plus 2
};

struct BidiLayout {
  std::vector<BidiLine> lines;  // top to bottom
  float width = 0.0f;           // widest line
  float height = 0.0f;          // sum of line heights
};

enum class BidiAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

// Breaks `text` into paragraphs at LF and each paragraph greedily into lines no wider than
// `wrap_width` where it can (a word wider than that keeps a line of its own); lines break at
// spaces of either direction, and each line is put in visual order on its own. Runs are laid out
// through `measurer` in `font`.
BidiLayout layout_bidi_paragraphs(TextMeasurer& measurer, std::string_view text, bool base_rtl, const FontId& font,
                                  float wrap_width);

// Lays out the lines layout_bidi_paragraphs gives, a part at a time, so that a long text from
// outside costs a frame no more than a budget of work; the lines come out top to bottom, each
// final as soon as it is there.
//
// Work is counted in units: eight bytes of a paragraph split into runs (splitting costs a small
// part of what shaping does), a run measured, and a byte the measurer shapes anew (every byte
// handed to a measurer that does not count them). A run of over 1 KiB goes to the measurer a part
// at a time (TextMeasurer::begin_section) where it can, each part within what the step has left.
// A step goes on while it has spent less than its budget (the first step also measures a space:
// 3 units more), so it does at most its budget and one piece of work more: the splitting of one
// paragraph, the measuring of one run the measurer takes whole, or the least part of a long one,
// never more than that piece's bytes and one unit.
class ParagraphLayouter {
 public:
  ParagraphLayouter(std::string_view text, bool base_rtl, FontId font, float wrap_width);
  ~ParagraphLayouter();
  ParagraphLayouter(ParagraphLayouter&&) noexcept;
  ParagraphLayouter& operator=(ParagraphLayouter&&) noexcept;

  // One step of at most `budget` units (see above); true once the whole text is laid out.
  bool advance(TextMeasurer& measurer, std::size_t budget);
  bool done() const;
  // The lines so far, their widest and the sum of their heights.
  const BidiLayout& layout() const;
  // How many bytes of the text the lines so far hold (all of it once done).
  std::size_t laid_out_bytes() const;
  // The units spent by all steps so far.
  std::size_t units() const;
  // Hands the lines so far over, leaving none.
  BidiLayout take_layout();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Paints every line of `layout` into `rect`, top down, aligned per `align` and centred
// vertically in its line. Lines are not clipped beyond what the painter clips.
void paint_bidi_lines(const BidiLayout& layout, TextPainter& painter, const Rect& rect, BidiAlign align, Colour colour);

}  // namespace tolvane::bidi
