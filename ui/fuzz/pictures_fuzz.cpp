// Feeds arbitrary bytes to the picture decoder as a screenshot or an icon from outside reaches it:
// the leading bytes choose PNG or JPEG, the last byte the box it is drawn in (its own size, as a
// screenshot, or one of the icon sizes), so that a picture kept as test data is a seed as it
// stands. A decoded picture keeps the size bounds, fits its box and holds exactly its pixels.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/toolkit/image_decode.h"

namespace {

// Sides of the box: none (the picture's own size), then icon sizes the window asks for (a dialog's
// icon, a card's, a large one at twice the pixels).
constexpr int kBoxSides[] = {0, 80, 112, 192};

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane::ui;
  const std::span<const std::uint8_t> bytes(data, size);
  const ImageFormat format = detect_image_format(bytes);
  if (format != ImageFormat::Png && format != ImageFormat::Jpeg) return 0;
  const int side = kBoxSides[data[size - 1] % std::size(kBoxSides)];
  const tolvane::Result<tolvane::RgbaImage> image = decode_image(bytes, {}, side, side);
  if (!image) return 0;
  require(image->width > 0 && image->height > 0);
  require(image->width <= kMaxImageSide && image->height <= kMaxImageSide);
  require(static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height) <= kMaxImagePixels);
  if (side > 0) require(image->width <= side && image->height <= side);
  require(image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4);
  return 0;
}
