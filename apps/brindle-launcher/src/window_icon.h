#pragma once
// The window's icon: the launcher's mark (native/src/model/icons/tolvane.svg rendered at 256 by
// 256 pixels into window_icon.png), embedded in the program.

#include <optional>
#include <string_view>

#include "window_framework.h"

namespace tolvane::launcher {

// The PNG's pixels as 8-bit RGBA; none when the bytes do not decode.
std::optional<RgbaImage> decode_png(std::string_view bytes);

// The embedded icon, decoded; none when it does not decode.
std::optional<RgbaImage> window_icon();

}  // namespace tolvane::launcher
