#pragma once
// One line of editable text laid out in visual order, with where each character sits, so that a
// text field can draw typed text, its caret and its selection the way the rest of the window
// lays text out (Arabic joined and right to left, digits and Latin left to right inside it).

#include <cstddef>
#include <string_view>
#include <vector>

#include "bidi/bidi_layout.h"
#include "bidi/text_engine_seam.h"

namespace tolvane::bidi {

// One character of the text: its bytes and the span it covers on the line.
struct FieldChar {
  std::size_t begin = 0;  // byte offsets in the text
  std::size_t end = 0;
  bool rtl = false;   // its run reads right to left
  float left = 0.0f;  // points from the line's left edge
  float right = 0.0f;
};

struct BidiFieldLayout {
  std::vector<PlacedBlock> blocks;  // left to right
  std::vector<FieldChar> chars;     // in logical order
  float width = 0.0f;
  float height = 0.0f;  // the tallest block, at least the height of a space
  bool base_rtl = false;
};

// Lays `text` out as a single line (a line feed is an ordinary neutral character) in `font`,
// keeping every space, also leading and trailing ones: a field shows what was typed.
BidiFieldLayout layout_bidi_field(TextMeasurer& measurer, std::string_view text, bool base_rtl, const FontId& font);

// Where the caret stands for byte offset `offset` (a character boundary): after the character
// before it, on the side that character reads towards; at the start of the first character when
// the offset is 0; at 0 for an empty text.
float field_caret_x(const BidiFieldLayout& layout, std::size_t offset);

// The character boundary nearest to `x` (points from the line's left edge). In a right-to-left
// line, left of all its text is the text's end and right of it its start.
std::size_t field_offset_at(const BidiFieldLayout& layout, float x);

struct FieldSpan {
  float left = 0.0f;
  float right = 0.0f;
};

// The stretches of the line, left to right, that show the bytes [from, to) (either order).
std::vector<FieldSpan> field_selection_spans(const BidiFieldLayout& layout, std::size_t from, std::size_t to);

}  // namespace tolvane::bidi
