#pragma once
// Where the toast layer sits and what it does with a click.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The width of a line's text as the toast lays it out.
using MeasureLine = std::function<float(std::string_view line)>;

// The lines of a toast's text within `width`, in reading order, each to be laid out as a
// paragraph of its own in the direction `rtl` gives: filled word by word, a line breaking at the
// space before the word that does not fit, and a line feed ending one. A word wider than a line
// (a path, an address) goes on over as many lines as it needs, broken after a path separator in
// the line's second half where there is one, else after another mark of punctuation there, else
// at the last character that fits; never between a character and the marks that join it. A line
// breaks only where the characters on either side keep their direction on a line of their own: a
// separator between two letters of the other direction would jump to the far end of its line, so
// in such a stretch the line breaks between two letters instead.
std::vector<std::string> toast_lines(std::string_view text, bool rtl, float width, const MeasureLine& measure);

}  // namespace tolvane::ui
