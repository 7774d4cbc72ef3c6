#pragma once
// Laying out mixed-direction paragraphs as lines of text blocks, and painting them aligned.

#include <cstdint>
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

// Paints every line of `layout` into `rect`, top down, aligned per `align` and centred
// vertically in its line. Lines are not clipped beyond what the painter clips.
void paint_bidi_lines(const BidiLayout& layout, TextPainter& painter, const Rect& rect, BidiAlign align, Colour colour);

}  // namespace tolvane::bidi
