// Feeds arbitrary bytes to the SVG renderer with the bounds the program applies. An input that
// begins as an SVG document does (a picture kept as test data, read as a seed) is drawn as the
// window draws one: at its own size, as a screenshot, and at a card's icon size. Any other
// input's first two bytes pick the size asked for (0 for the document's own) and the rest is the
// document. A drawn picture has the size asked for, within the size bounds.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/toolkit/image_decode.h"

namespace {

using namespace tolvane::ui;

// A card's icon at the window's usual scale: twice the pixels of its 56-point tile.
constexpr int kIconPixels = 112;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void draw(std::span<const std::uint8_t> document, int width, int height) {
  const tolvane::Result<tolvane::RgbaImage> image = decode_image(document, "picture.svg", width, height);
  if (!image) return;
  if (width > 0 && height > 0) require(image->width == width && image->height == height);
  require(image->width > 0 && image->height > 0);
  require(image->width <= kMaxImageSide && image->height <= kMaxImageSide);
  require(static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height) <= kMaxImagePixels);
  require(image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (detect_image_format(bytes) == ImageFormat::Svg) {
    draw(bytes, 0, 0);
    draw(bytes, kIconPixels, kIconPixels);
    return 0;
  }
  if (size < 2) return 0;
  // Up to 255 pixels a side: the sizes the window asks for.
  draw(bytes.subspan(2), data[0], data[1]);
  return 0;
}
