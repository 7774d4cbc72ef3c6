#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../svg_rasteriser.h"
#include "ui/widgets/colour.h"

namespace tolvane::ui {

namespace {

// The size librsvg gives a document that states none.
constexpr double kDefaultSide = 64.0;

std::string take_message(GError* error, const char* fallback) {
  std::string message = error != nullptr && error->message != nullptr ? error->message : fallback;
  if (error != nullptr) g_error_free(error);
  return message;
}

}  // namespace

bool svg_rasteriser_available() { return true; }

Result<DecodedImage> rasterise_svg(std::span<const std::uint8_t> bytes, int width, int height) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
  if (handle == nullptr) return make_error(take_message(error, "unreadable SVG picture"));
  if (width <= 0 || height <= 0) {
    double w = 0;
    double h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) == FALSE || w <= 0 || h <= 0) {
      w = kDefaultSide;
      h = kDefaultSide;
    }
    width = static_cast<int>(std::ceil(w));
    height = static_cast<int>(std::ceil(h));
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    g_object_unref(handle);
    return make_error("picture too large");
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const gboolean drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (drawn == FALSE) {
    cairo_surface_destroy(surface);
    return make_error(take_message(error, "unreadable SVG picture"));
  }
  cairo_surface_flush(surface);
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Cairo's ARGB32 is premultiplied, one native-endian word per pixel.
      const std::uint32_t argb = row[x];
      const auto rgba = straight_alpha((argb << 8) | (argb >> 24));
      std::copy(rgba.begin(), rgba.end(), &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace tolvane::ui
