#include "tray_image.h"

#include <string_view>

#include "png_image.h"

namespace tolvane::launcher {

namespace embedded {
extern const std::string_view tray_icon_png;
}  // namespace embedded

Result<platform::TrayImage> tray_icon_image() {
  Result<RgbaImage> decoded = decode_png(embedded::tray_icon_png);
  if (!decoded) return make_error(decoded.error());
  return platform::TrayImage{decoded->width, decoded->height, std::move(decoded->rgba)};
}

}  // namespace tolvane::launcher
