/*
 * Decodes the embedded PNG anew on each call, handing any decoding error to the caller.
 */
#include "tray_image.h"

#include <string_view>

#include "png_image.h"

namespace tolvane::launcher {

namespace embedded {
extern const std::string_view tray_icon_png;
}  // namespace embedded

Result<RgbaImage> tray_icon_image() { return decode_png(embedded::tray_icon_png); }

}  // namespace tolvane::launcher
