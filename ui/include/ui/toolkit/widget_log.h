#pragma once
// What the toolkit drew this frame, widget by widget: id, rectangle, text, accessibility role and
// label, enabled and selected state and tone. Tests read it and click by the rectangles it holds;
// it is also the accessibility description of the frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

enum class WidgetRole : std::uint8_t {
  Label,
  Button,
  Link,
  SelectableItem,
  Image,
  TextField,
  Other,
  CheckBox,
  ProgressBar,
  MenuItem,
  // Containers: the records added while one is open belong to it.
  Region,  // a part of the window: header, toolbar, navigation, library, status bar, ...
  Group,   // a card or a row holding its own controls
  Dialog,
  Menu,
  MenuBar,
  Alert,        // a toast: a screen reader reads it out when it appears
  RadioButton,  // one choice of a group, `selected` when it is the one taken
};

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
  // For assistive technology: the hover text, a field's text, a progress (0..1, below 0: none)
  // and the states a screen reader reads out.
  std::string description;
  float progress = -1.0f;
  bool checkable = false;
  bool checked = false;
  bool expandable = false;
  bool expanded = false;
  bool read_only = false;
  bool modal = false;
  bool assertive = false;   // an alert read out at once, over what is being read (an error)
  bool decorative = false;  // drawn for the eye alone (a glyph, a count read with its row): no object of its own
  // The record of the container (region, card, dialog, menu) it was added in; -1 for none.
  int container = -1;
  bool focused = false;  // it holds keyboard focus
  // Where it can be seen: the part of the window its area (a scroll area's view, a clipped cell)
  // showed when it was drawn, in screen points; none for the whole window. The toolkit's id of
  // that area, which a request to bring the widget into view scrolls; 0 for none.
  std::optional<Rect> clip;
  unsigned area = 0;
};

// The record of a label showing `text`, which is also its id and accessibility label, drawn with
// `tone`.
WidgetRecord label_record(std::string_view text, std::string_view tone, bool enabled = true);

class WidgetLog {
 public:
  void clear() {
    records_.clear();
    open_.clear();
  }
  // Adds a record inside the innermost open container.
  void add(WidgetRecord record);
  // Opens a container; the records added until close_container() belong to it. Returns its place.
  std::size_t open_container(WidgetRecord record);
  // Closes the innermost container; unless given, its rectangle spans what it holds.
  void close_container(std::optional<Rect> rect = std::nullopt);
  const std::vector<WidgetRecord>& records() const { return records_; }
  // The record added last, for a widget that adds to what it tells (a menu's opener); null when none.
  WidgetRecord* last() { return records_.empty() ? nullptr : &records_.back(); }
  // Puts the last `count` records, controls of the same container drawn against the reading
  // direction (a row laid out from its end), in reading order: left to right, or right to left
  // where `rtl`, as keyboard focus visits them.
  void order_last_for_reading(std::size_t count, bool rtl);

  // The first record with this id, or with this accessibility label; null when none.
  const WidgetRecord* find(std::string_view id) const;
  const WidgetRecord* find_label(std::string_view label) const;
  const WidgetRecord* find_uid(std::uint64_t uid) const;
  // The record of the widget holding keyboard focus; null when none.
  const WidgetRecord* focused() const;

 private:
  std::vector<WidgetRecord> records_;
  std::vector<std::size_t> open_;  // the open containers, innermost last
};

}  // namespace tolvane::ui
