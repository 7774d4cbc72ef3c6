/*
 * Accepts only bytes detected as PNG and hands them to the toolkit's image decoder; both errors
 * start with the same words, so a caller sees one form of refusal.
 */
#include "png_image.h"

#include <string>

#include "ui/toolkit/image_decode.h"

namespace tolvane::launcher {

Result<RgbaImage> decode_png(std::string_view bytes) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (ui::detect_image_format(data) != ui::ImageFormat::Png) return make_error("unreadable PNG file (not a PNG file)");
  Result<RgbaImage> decoded = ui::decode_image(data);
  if (!decoded) return make_error("unreadable PNG file (" + decoded.error() + ")");
  return decoded;
}

}  // namespace tolvane::launcher
