#pragma once
// Pictures written at test time by libpng and libjpeg-turbo, of any size and kind (interlaced,
// progressive, CMYK), each pixel given by a function of its place. Each test program that includes
// this compiles the writers for itself.

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
// clang-format off
#include <jpeglib.h>
#include <png.h>
// clang-format on

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tolvane::ui::testing {

// Straight-alpha RGBA.
using PixelAt = std::function<std::array<std::uint8_t, 4>(int x, int y)>;

inline void append_png_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng leaves through longjmp on an error: nothing here needs destroying when it does.
inline bool write_png_rows(png_structp png, png_infop info, int width, int height, bool interlaced,
                           std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

inline std::vector<std::uint8_t> png_picture(int width, int height, const PixelAt& pixel, bool interlaced = false) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 4> rgba = pixel(x, y);
      std::copy(rgba.begin(), rgba.end(), rows[static_cast<std::size_t>(y)] + x * 4);
    }
  }
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_png_bytes, nullptr);
  if (!write_png_rows(png, info, width, height, interlaced, rows)) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}

enum class JpegKind : std::uint8_t { Baseline, Progressive, Cmyk };

// A CMYK picture is written as Adobe's are, the inks inverted: so the stored values of a pixel are
// its red, green and blue, and 255.
inline std::vector<std::uint8_t> jpeg_picture(int width, int height, const PixelAt& pixel,
                                              JpegKind kind = JpegKind::Baseline) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = kind == JpegKind::Cmyk ? 4 : 3;
  info.in_color_space = kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(info.input_components));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 4> rgba = pixel(x, static_cast<int>(info.next_scanline));
      for (int channel = 0; channel < info.input_components; ++channel) {
        row[static_cast<std::size_t>(x * info.input_components + channel)] = channel < 3 ? rgba[channel] : 255;
      }
    }
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&info, &rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace tolvane::ui::testing
