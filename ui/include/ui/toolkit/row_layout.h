#pragma once
// Sub-layouts that Dear ImGui lacks (it flows only left to right): a row that runs left to right or
// right to left with its items centred on the row's height, and a column whose items sit flush with
// its start or end edge. Pure.

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

class RowLayout {
 public:
  // A row from `origin` (top-left), `width` wide; items are centred on `height` (the interaction
  // height) and `spacing` apart. Right to left, the first item sits at the right edge.
  RowLayout(Vec2 origin, float width, float height, float spacing, bool rtl);

  Rect place(Vec2 size);

  bool rtl() const { return rtl_; }
  float width() const { return width_; }
  // Width still free between the placed items and the far edge.
  float remaining_width() const;
  // The placed items' extent: the row's height at least, and every item's height.
  float height() const { return height_; }
  // The height items are centred on.
  float line_height() const { return row_height_; }
  // Where the placed items lie, from the start edge.
  Rect used_rect() const;

 private:
  Vec2 origin_;
  float width_;
  float row_height_;
  float height_;
  float spacing_;
  bool rtl_;
  float used_ = 0.0f;
  bool any_ = false;
};

class ColumnLayout {
 public:
  // A column from `origin`, `width` wide, items `spacing` apart top to bottom, flush with the right
  // edge when `align_end`, else with the left.
  ColumnLayout(Vec2 origin, float width, float spacing, bool align_end);

  Rect place(Vec2 size);
  // `placed` widened to span the column (never narrowed).
  Rect span(const Rect& placed) const;

  float width() const { return width_; }
  bool align_end() const { return align_end_; }
  float height() const { return used_; }
  // The widest item's width.
  float content_width() const { return widest_; }

 private:
  Vec2 origin_;
  float width_;
  float spacing_;
  bool align_end_;
  float used_ = 0.0f;
  float widest_ = 0.0f;
  bool any_ = false;
};

}  // namespace tolvane::ui
