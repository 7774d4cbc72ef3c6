#pragma once
// The five social-media icons embedded in the program: single-colour white SVG marks, tinted
// when drawn.

#include <string_view>

namespace tolvane::ui {

// The SVG text of an icon by its source name ("bytes://../../../assets/social/x.svg", ...);
// empty for any other name.
std::string_view social_icon_svg(std::string_view source);

}  // namespace tolvane::ui
