// SVG pictures through librsvg, loaded on the first picture: a window that shows none never maps
// librsvg and its GLib, cairo, Pango and libxml2 stack.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "../svg_rasteriser.h"
#include "platform/log.h"
#include "platform/shared_library.h"
#include "ui/graphics/colour.h"
#include "ui/log_targets.h"

namespace tolvane::ui {

namespace {

// The size librsvg gives a document that states none.
constexpr double kDefaultSide = 64.0;

constexpr const char* kLibrary = "librsvg-2.so.2";

// What the rasteriser calls of librsvg, GLib and cairo, looked up in librsvg and the libraries it
// brings along.
struct Rsvg {
  decltype(&rsvg_handle_new_from_data) new_from_data;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size_in_pixels;
  decltype(&rsvg_handle_render_document) render_document;
  decltype(&g_object_unref) object_unref;
  decltype(&g_error_free) error_free;
  decltype(&cairo_image_surface_create) image_surface_create;
  decltype(&cairo_create) create;
  decltype(&cairo_destroy) destroy;
  decltype(&cairo_surface_flush) surface_flush;
  decltype(&cairo_image_surface_get_data) image_surface_get_data;
  decltype(&cairo_image_surface_get_stride) image_surface_get_stride;
  decltype(&cairo_surface_destroy) surface_destroy;
};

template <typename Function>
bool find(const platform::SharedLibrary& library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(library.symbol(name));
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

// The loaded library, never closed; held here so that leak checks see it kept, not lost.
platform::SharedLibrary* kept_library = nullptr;

Result<Rsvg> load_rsvg() {
  Result<platform::SharedLibrary> opened = platform::SharedLibrary::open(kLibrary);
  if (!opened) return make_error(opened.error());
  auto library = std::make_unique<platform::SharedLibrary>(std::move(*opened));
  Rsvg rsvg{};
  std::string missing;
  find(*library, "rsvg_handle_new_from_data", rsvg.new_from_data, missing);
  find(*library, "rsvg_handle_get_intrinsic_size_in_pixels", rsvg.intrinsic_size_in_pixels, missing);
  find(*library, "rsvg_handle_render_document", rsvg.render_document, missing);
  find(*library, "g_object_unref", rsvg.object_unref, missing);
  find(*library, "g_error_free", rsvg.error_free, missing);
  find(*library, "cairo_image_surface_create", rsvg.image_surface_create, missing);
  find(*library, "cairo_create", rsvg.create, missing);
  find(*library, "cairo_destroy", rsvg.destroy, missing);
  find(*library, "cairo_surface_flush", rsvg.surface_flush, missing);
  find(*library, "cairo_image_surface_get_data", rsvg.image_surface_get_data, missing);
  find(*library, "cairo_image_surface_get_stride", rsvg.image_surface_get_stride, missing);
  find(*library, "cairo_surface_destroy", rsvg.surface_destroy, missing);
  if (!missing.empty()) return make_error(std::string(kLibrary) + " has no " + missing);
  // GLib's types cannot be unregistered, so the library stays loaded for the rest of the run.
  kept_library = library.release();
  return rsvg;
}

// librsvg, or why it could not be loaded: loaded once, by the first picture's thread, then read
// by every thread that draws one.
const Result<Rsvg>& rsvg_library() {
  static const Result<Rsvg> loaded = [] {
    Result<Rsvg> rsvg = load_rsvg();
    if (!rsvg) {
      rsvg = make_error("SVG pictures can't be drawn (" + rsvg.error() + ")");
      platform::log(platform::LogLevel::Error, log_targets::kPictures, rsvg.error());
    }
    return rsvg;
  }();
  return loaded;
}

std::string take_message(const Rsvg& rsvg, GError* error, const char* fallback) {
  std::string message = error != nullptr && error->message != nullptr ? error->message : fallback;
  if (error != nullptr) rsvg.error_free(error);
  return message;
}

}  // namespace

bool svg_rasteriser_available() { return true; }

Result<DecodedImage> rasterise_svg(std::span<const std::uint8_t> bytes, int width, int height) {
  const Result<Rsvg>& library = rsvg_library();
  if (!library) return make_error(library.error());
  const Rsvg& rsvg = *library;
  GError* error = nullptr;
  RsvgHandle* handle = rsvg.new_from_data(bytes.data(), bytes.size(), &error);
  if (handle == nullptr) return make_error(take_message(rsvg, error, "unreadable SVG picture"));
  if (width <= 0 || height <= 0) {
    double w = 0;
    double h = 0;
    if (rsvg.intrinsic_size_in_pixels(handle, &w, &h) == FALSE || w <= 0 || h <= 0) {
      w = kDefaultSide;
      h = kDefaultSide;
    }
    width = static_cast<int>(std::ceil(w));
    height = static_cast<int>(std::ceil(h));
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    rsvg.object_unref(handle);
    return make_error("picture too large");
  }
  cairo_surface_t* surface = rsvg.image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = rsvg.create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  const gboolean drawn = rsvg.render_document(handle, cr, &viewport, &error);
  rsvg.destroy(cr);
  rsvg.object_unref(handle);
  if (drawn == FALSE) {
    rsvg.surface_destroy(surface);
    return make_error(take_message(rsvg, error, "unreadable SVG picture"));
  }
  rsvg.surface_flush(surface);
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const unsigned char* data = rsvg.image_surface_get_data(surface);
  const int stride = rsvg.image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Cairo's ARGB32 is premultiplied, one native-endian word per pixel.
      const std::uint32_t argb = row[x];
      const auto rgba = straight_alpha((argb << 8) | (argb >> 24));
      std::copy(rgba.begin(), rgba.end(), &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
    }
  }
  rsvg.surface_destroy(surface);
  return image;
}

}  // namespace tolvane::ui
