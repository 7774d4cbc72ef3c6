// PNG pictures through libpng's simplified reader, which keeps its error handling (setjmp and
// longjmp) inside the library and reports a failure as a message.
#include <png.h>

#include <string>

#include "raster_decoders.h"

namespace tolvane::ui {

namespace {

// Frees what libpng holds for the picture on every way out; libpng allows it at any time.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage() { png_image_free(&image); }
};

std::string failure(const png_image& image) {
  return image.message[0] != '\0' ? std::string("unreadable PNG picture (") + image.message + ")"
                                  : std::string("unreadable PNG picture");
}

}  // namespace

Result<DecodedImage> decode_png(std::span<const std::uint8_t> bytes) {
  PngImage png;
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0)
    return make_error(failure(png.image));
  // The header alone: nothing is allocated for a picture that claims to be too large.
  if (!picture_size_allowed(png.image.width, png.image.height)) return make_error("picture too large");
  png.image.format = PNG_FORMAT_RGBA;
  DecodedImage decoded;
  decoded.width = static_cast<int>(png.image.width);
  decoded.height = static_cast<int>(png.image.height);
  decoded.rgba.resize(PNG_IMAGE_SIZE(png.image));
  if (png_image_finish_read(&png.image, nullptr, decoded.rgba.data(), 0, nullptr) == 0) {
    return make_error(failure(png.image));
  }
  return decoded;
}

}  // namespace tolvane::ui
