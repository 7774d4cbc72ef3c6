/*
 * Places boxes one after another, along a row or down a column, each starting where the last ended
 * plus the spacing, with no gap before the first. Nothing wraps or is clipped, so boxes may run
 * past the width given.
 */
#include "ui/toolkit/row_layout.h"

#include <algorithm>

namespace tolvane::ui {

RowLayout::RowLayout(Vec2 origin, float width, float height, float spacing, bool rtl)
    : origin_(origin),
      width_(std::max(0.0f, width)),
      row_height_(height),
      height_(height),
      spacing_(spacing),
      rtl_(rtl) {}

Rect RowLayout::place(Vec2 size) {
  const float start = used_ + (any_ ? spacing_ : 0.0f);
  const float top = origin_.y + std::max(0.0f, (row_height_ - size.y) / 2);
  // Right to left, `start` counts from the right edge: with origin 0, width 100, start 20 and a
  // box 30 wide, left is 50.
  const float left = rtl_ ? origin_.x + width_ - start - size.x : origin_.x + start;
  used_ = start + size.x;
  any_ = true;
  // A box taller than the row starts at its top and stretches height_, but later boxes are still
  // centred in row_height_.
  height_ = std::max(height_, top - origin_.y + size.y);
  return Rect::from_min_size({left, top}, size);
}

Rect ColumnLayout::span(const Rect& placed) const {
  if (placed.width() >= width_) return placed;
  return {origin_.x, placed.top, origin_.x + width_, placed.bottom};
}

float RowLayout::remaining_width() const { return std::max(0.0f, width_ - used_ - (any_ ? spacing_ : 0.0f)); }

Rect RowLayout::used_rect() const {
  const float left = rtl_ ? origin_.x + width_ - used_ : origin_.x;
  return {left, origin_.y, left + used_, origin_.y + height_};
}

ColumnLayout::ColumnLayout(Vec2 origin, float width, float spacing, bool align_end)
    : origin_(origin), width_(std::max(0.0f, width)), spacing_(spacing), align_end_(align_end) {}

Rect ColumnLayout::place(Vec2 size) {
  const float top = origin_.y + used_ + (any_ ? spacing_ : 0.0f);
  const float left = align_end_ ? origin_.x + width_ - size.x : origin_.x;
  used_ = top - origin_.y + size.y;
  widest_ = std::max(widest_, size.x);
  any_ = true;
  return Rect::from_min_size({left, top}, size);
}

}  // namespace tolvane::ui
