#pragma once
// The window's icon: the launcher's mark (native/src/model/icons/tolvane.svg rendered at 256 by
// 256 pixels into window_icon.png), embedded in the program.

#include <optional>

#include "png_image.h"

namespace tolvane::launcher {

// The embedded icon, decoded; none when it does not decode.
std::optional<RgbaImage> window_icon();

}  // namespace tolvane::launcher
