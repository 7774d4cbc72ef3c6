/*
 * Finds the first reason a tray icon setup can't be used, checking the image before the menu, and
 * returns it as text for the caller's error.
 */
#include "tray_setup.h"

#include <cstdint>
#include <set>

namespace tolvane::platform {

std::string tray_setup_problem(const TrayIconSetup& setup) {
  const RgbaImage& image = setup.image;
  if (image.width <= 0 || image.height <= 0) return "the icon image is empty";
  // Four bytes a pixel: 16 by 16 needs 1024. Widening first keeps the product from overflowing
  // int.
  if (image.rgba.size() != static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4)
    return "the icon image's pixels do not match its size";
  std::set<std::string_view> ids;
  for (const TrayMenuItem& item : setup.menu) {
    if (item.separator) continue;
    if (item.id.empty()) return "a menu item has no id";
    if (!ids.insert(item.id).second) return "two menu items share the id \"" + item.id + "\"";
  }
  return {};
}

}  // namespace tolvane::platform
