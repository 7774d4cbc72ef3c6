/*
 * Paints laid-out lines downwards from the top of the rect; block positions count from their
 * line's left edge, so alignment shifts a whole line at once.
 */
#include "bidi/bidi_layout.h"

namespace tolvane::bidi {

void paint_bidi_lines(const BidiLayout& layout, TextPainter& painter, const Rect& rect, BidiAlign align,
                      Colour colour) {
  float y = rect.top;
  for (const BidiLine& line : layout.lines) {
    float left = rect.left;
    if (align == BidiAlign::Center) left = (rect.left + rect.right) / 2.0f - line.width / 2.0f;
    // A line wider than the rect starts left of rect.left, as nothing here clamps it.
    if (align == BidiAlign::Right) left = rect.right - line.width;
    for (const PlacedBlock& placed : line.blocks) {
      // Centred in the line without the line's 2-point spacing.
      const float offset = (line.height - 2.0f - placed.block->height) / 2.0f;
      painter.paint_text_block(left + placed.x, y + offset, *placed.block, colour);
    }
    y += line.height;
  }
}

}  // namespace tolvane::bidi
