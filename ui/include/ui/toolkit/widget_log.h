#pragma once
// What the toolkit drew this frame, widget by widget: id, rectangle, text, accessibility role and
// label, enabled and selected state and tone. Tests read it and click by the rectangles it holds;
// it is also the accessibility description of the frame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

enum class WidgetRole : std::uint8_t { Label, Button, Link, SelectableItem, Image, TextField, Other };

struct WidgetRecord {
  std::string id;  // the widget's id within its scope
  // The same in every frame for the same widget: a hash of its id path (window, id scopes, id).
  std::uint64_t uid = 0;
  Rect rect;          // as allocated, in screen points
  std::string text;   // what it shows
  std::string label;  // what it tells assistive technology
  std::string value;  // a text field's text
  WidgetRole role = WidgetRole::Other;
  bool enabled = true;
  bool selected = false;
  std::string tone;  // the look it was drawn with ("filled", "accent", "weak", ...)
  bool hovered = false;
  bool clicked = false;  // in this frame
  bool focused = false;  // it holds keyboard focus
};

// The record of a label showing `text`, which is also its id and accessibility label, drawn with
// `tone`.
WidgetRecord label_record(std::string_view text, std::string_view tone, bool enabled = true);

class WidgetLog {
 public:
  void clear() { records_.clear(); }
  void add(WidgetRecord record) { records_.push_back(std::move(record)); }
  const std::vector<WidgetRecord>& records() const { return records_; }

  // The first record with this id, or with this accessibility label; null when none.
  const WidgetRecord* find(std::string_view id) const;
  const WidgetRecord* find_label(std::string_view label) const;
  const WidgetRecord* find_uid(std::uint64_t uid) const;
  // The record of the widget holding keyboard focus; null when none.
  const WidgetRecord* focused() const;

 private:
  std::vector<WidgetRecord> records_;
};

}  // namespace tolvane::ui
