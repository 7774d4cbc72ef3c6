/*
 * Decodes the PNG embedded in the program into RGBA pixels, turning a decoding error into an empty
 * optional.
 */
#include "window_icon.h"

#include <string_view>

namespace tolvane::launcher {

namespace embedded {
extern const std::string_view window_icon;
}  // namespace embedded

std::optional<RgbaImage> window_icon() {
  Result<RgbaImage> decoded = decode_png(embedded::window_icon);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace tolvane::launcher
