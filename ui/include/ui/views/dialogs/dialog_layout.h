#pragma once
// The sizes of the dialogs, worked out from the window's size in points: each is the window less
// 80 points, capped per dialog.

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

inline constexpr float kDialogWindowInset = 80.0f;
inline constexpr float kUninstallDialogWidth = 420.0f;

// min(W − 80, 440), and the body scrolls beyond half the window's height.
float feed_alert_width(Vec2 window);
float feed_alert_body_height(Vec2 window);

// min(W − 80, 480).
float launcher_update_width(Vec2 window);

// W − 80 within 0 to 560, the notes scrolling beyond 0.6 H (both forms).
float release_notes_width(Vec2 window);
float release_notes_body_height(Vec2 window);

// The settings dialog's content: W − 80 within 0 to 560 (catalog form) or 520, and H − 80.
Vec2 settings_dialog_size(Vec2 window, bool catalog_form);
// The catalog form's scroll area: at most H − 210, never below 100.
float settings_catalog_body_height(Vec2 window);
// Room kept between the catalog form's page and its scroll bar, so that text at the page's end
// edge (the start of an Arabic line) never runs under the bar.
inline constexpr float kSettingsScrollBarGap = 10.0f;

// The other form's footer: one row of 34 points, or stacked (the quit button above "Done") when
// the quit button is shown and the two do not fit side by side.
struct SettingsFooter {
  bool stacked = false;
  float height = 0.0f;
  friend bool operator==(const SettingsFooter&, const SettingsFooter&) = default;
};
SettingsFooter settings_footer_layout(bool quit_shown, float quit_width, float done_width, Vec2 item_spacing,
                                      float available_width);
// The other form's scroll area: what the content height leaves beside the header, the footer, the
// 24 points above the footer and one item spacing; at least 0.
float settings_sections_body_height(float content_height, float header_height, const SettingsFooter& footer,
                                    float item_spacing_y);

}  // namespace tolvane::ui
