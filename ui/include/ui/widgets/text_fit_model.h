#pragma once
// Fitting one line of text to a width: the text cut at a character and ended with "…". Pure: the
// caller measures, so the rule holds for any font, direction or letter spacing.

#include <functional>
#include <string>
#include <string_view>

namespace tolvane::ui {

inline constexpr std::string_view kEllipsis = "\u2026";

// `text` itself when `width_of(text)` is at most `max_width`; else its longest prefix, cut before a
// character and without the spaces it ends with, followed by "…", that fits; "…" alone when no
// prefix does. `width_of` grows with the prefix's length, as a line's width does.
std::string fit_with_ellipsis(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width_of);

// As fit_with_ellipsis, but `whole` (a part of `text`, such as a version number) is not what is
// cut while it fits: the words after it give way first ("1.4.2 aktual…"), then those before it
// ("Upd… 1.4.2"), then all of them ("1.4.2"); only a `whole` wider than `max_width` by itself is
// cut. Without `whole` in `text`, fit_with_ellipsis.
std::string fit_keeping_whole(std::string_view text, std::string_view whole, float max_width,
                              const std::function<float(std::string_view)>& width_of);

}  // namespace tolvane::ui
