#pragma once
// The frame's widget log as the tree assistive technologies read: the window, its regions,
// dialogs and menus, the cards and rows within them and each control with its role, name, states
// and value. Plain records, built only while a screen reader listens.

#include <cstdint>
#include <string>

#include "platform/accessibility.h"
#include "ui/toolkit/widget_log.h"

namespace tolvane::ui {

// What the tree needs beyond the widget log.
struct AccessibleWindow {
  std::string name;               // the window's title
  Rect rect;                      // the client area, in points
  float pixels_per_point = 1.0f;  // the tree is in pixels
  int origin_x = 0;               // the client area's top-left corner on screen, in pixels
  int origin_y = 0;
  bool focused = false;  // the window has the keyboard
};

// The tree of `log`. Every node's id depends only on the ids of the widget and of the containers
// around it (with a count where the same id repeats), so it stays the same across frames.
platform::AccessibleTree accessible_tree(const WidgetLog& log, const AccessibleWindow& window);

// The id the tree gives the window itself.
std::uint64_t accessible_window_id();

// The record of `log` that the tree makes the node `id` of; null for none (and for the window).
const WidgetRecord* accessible_record(const WidgetLog& log, std::uint64_t id);

}  // namespace tolvane::ui
