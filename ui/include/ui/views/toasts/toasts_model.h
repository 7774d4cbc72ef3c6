#pragma once
// Where the toast layer sits and what it does with a click.

#include <optional>
#include <vector>

#include "ui/app/toasts.h"
#include "ui/toolkit/geometry.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/theme.h"

namespace tolvane::ui {

inline constexpr float kToastWidth = 380.0f;
inline constexpr float kToastGap = 6.0f;
inline constexpr float kToastSquare = 6.0f;
// The column the toasts stack in, ending at the anchor (toast_anchor): 380 wide, edges rounded to 1/32 pt, as
// high as `height`.
Rect toast_column(const Rect& screen, float height);

// The frame's drop shadow: darker under the dark palette.
Shadow toast_shadow(const Palette& palette);

// `success`, or `danger` for an error toast.
Colour toast_tone(const Palette& palette, const Toast& toast);

// Removes the clicked toast (the last one when several were clicked in one frame).
void remove_clicked_toast(std::vector<Toast>& toasts, const std::vector<bool>& clicked);

}  // namespace tolvane::ui
