#pragma once
// Small text marks: the filled tag ("Launcher", "Update", card tags) and the outlined badge ("New",
// a failed check, marks in the apps table). Hover sense only.

#include <string_view>

#include "ui/toolkit/ui.h"

namespace tolvane::ui {

inline constexpr float kBadgeHeight = 20.0f;

// The text in "mono-bold" 11 pt on `fill`, text + 16 by text height + 8.
Response pill_label(Ui& ui, std::string_view text, Colour fill, Colour text_colour);

// The text in "mono" 10 pt on sunken with a hairline outline, text + 12 by 20.
Response badge(Ui& ui, std::string_view text, Colour text_colour);
// The size badge() takes for `text`.
Vec2 badge_size(Ui& ui, std::string_view text);

}  // namespace tolvane::ui
