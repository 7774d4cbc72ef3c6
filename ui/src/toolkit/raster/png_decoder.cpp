// PNG pictures through libpng, read a row at a time so that a large picture asked for small is
// shrunk as it arrives. libpng's errors leave through longjmp: only decode_into calls setjmp, and
// every object it changes lives in its caller, so nothing the jump passes over needs destroying and
// nothing it comes back to is left undefined.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "picture_scaler.h"
#include "raster_decoders.h"

namespace tolvane::ui {

namespace {

// An interlaced picture arrives in seven passes over the whole of it, so it is decoded whole before
// it is shrunk: it may have fewer pixels (16 MB of them).
constexpr std::uint64_t kMaxInterlacedPixels = 2048ull * 2048;

struct Failure {
  std::jmp_buf jump{};
  char message[200] = {};
  bool too_large = false;
};

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t read = 0;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_input(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  if (count > input->size - input->read) png_error(png, "the picture is cut short");
  std::memcpy(out, input->data + input->read, count);
  input->read += count;
}

// Frees what libpng holds for the picture on every way out.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  Reader() = default;
  ~Reader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

bool decode_into(Reader& reader, Failure& failure, PictureSize box, std::vector<std::uint8_t>& pixels,
                 std::vector<png_bytep>& rows, std::optional<RowScaler>& scaler, RgbaImage& out) {
  if (setjmp(failure.jump) != 0) return false;
  png_structp png = reader.png;
  png_infop info = reader.info;
  // Only the chunks that change the pixels are read; text, profiles and the like are skipped unread.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kKept[] = {'g', 'A', 'M', 'A', '\0', 's', 'R', 'G', 'B', '\0'};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kKept, 2);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // The header alone: nothing is allocated for a picture that claims to be too large.
  if (!picture_size_allowed(width, height) ||
      (interlaced && static_cast<std::uint64_t>(width) * height > kMaxInterlacedPixels)) {
    failure.too_large = true;
    return false;
  }
  // Straight-alpha RGBA of 8 bits a channel in sRGB, whatever the file holds.
  const int colour = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && png_get_valid(png, info, PNG_INFO_tRNS) == 0) {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected pixel layout");

  scaler.emplace(static_cast<int>(width), static_cast<int>(height),
                 fitted_size(static_cast<int>(width), static_cast<int>(height), box.width, box.height), out);
  if (passes > 1) {
    pixels.resize(stride * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + stride * y;
    png_read_image(png, rows.data());
    for (png_uint_32 y = 0; y < height; ++y) scaler->add(rows[y]);
  } else {
    pixels.resize(stride);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, pixels.data(), nullptr);
      scaler->add(pixels.data());
    }
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes, int width, int height) {
  Failure failure;
  Input input{bytes.data(), bytes.size()};
  Reader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (reader.png == nullptr) return make_error("not enough memory for the PNG picture");
  reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) return make_error("not enough memory for the PNG picture");
  png_set_read_fn(reader.png, &input, read_input);
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::optional<RowScaler> scaler;
  RgbaImage decoded;
  if (!decode_into(reader, failure, {width, height}, pixels, rows, scaler, decoded)) {
    if (failure.too_large) return make_error("picture too large");
    return make_error(std::string("unreadable PNG picture (") + failure.message + ")");
  }
  return decoded;
}

}  // namespace tolvane::ui
