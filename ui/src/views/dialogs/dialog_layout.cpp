/*
 * Works out dialog sizes from the window's size, without drawing. Widths shrink with the window up
 * to a cap, and heights are kept from going negative.
 */
#include "ui/views/dialogs/dialog_layout.h"

#include <algorithm>

namespace tolvane::ui {

namespace {

// A window narrower than the inset gives zero.
float inset_width(Vec2 window, float cap) { return std::clamp(window.x - kDialogWindowInset, 0.0f, cap); }

}  // namespace

float feed_alert_width(Vec2 window) { return inset_width(window, 440.0f); }
float feed_alert_body_height(Vec2 window) { return std::max(0.0f, window.y / 2); }

float launcher_update_width(Vec2 window) { return inset_width(window, 480.0f); }

float release_notes_width(Vec2 window) { return inset_width(window, 560.0f); }
float release_notes_body_height(Vec2 window) { return std::max(0.0f, window.y * 0.6f); }

Vec2 settings_dialog_size(Vec2 window, bool catalog_form) {
  return {inset_width(window, catalog_form ? 560.0f : 520.0f), std::max(0.0f, window.y - kDialogWindowInset)};
}

// Windows of 310 or less keep a body of 100.
float settings_catalog_body_height(Vec2 window) { return std::max(window.y - 210.0f, 100.0f); }

SettingsFooter settings_footer_layout(bool quit_shown, float quit_width, float done_width, Vec2 item_spacing,
                                      float available_width) {
  // Buttons of 120 and 80 with a gap of 8 need 208. In 200 they don't fit, so the footer grows to
  // two heights of 34 plus the vertical gap.
  if (quit_shown && quit_width + done_width + item_spacing.x > available_width) {
    return {true, item_spacing.y + 68.0f};
  }
  return {false, 34.0f};
}

float settings_sections_body_height(float content_height, float header_height, const SettingsFooter& footer,
                                    float item_spacing_y) {
  return std::max(0.0f, content_height - header_height - footer.height - 24.0f - item_spacing_y);
}

}  // namespace tolvane::ui
