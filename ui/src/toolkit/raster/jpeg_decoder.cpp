// JPEG pictures through libjpeg-turbo. Its errors leave through longjmp: only decode_into calls
// setjmp, and every object it changes lives in its caller, so nothing the jump passes over needs
// destroying and nothing it comes back to is left undefined.
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "raster_decoders.h"

namespace tolvane::ui {

namespace {

// A progressive picture may hold any number of scans, each a pass over the whole picture: a few
// kilobytes can keep the decoder busy for minutes. Real pictures hold a dozen.
constexpr int kMaxScans = 256;
// What the decoder may allocate for one picture (a progressive picture keeps every coefficient).
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct Failure {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  bool too_large = false;
};

[[noreturn]] void fail_with(j_common_ptr info, const char* message) {
  auto* failure = reinterpret_cast<Failure*>(info->err);
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

[[noreturn]] void on_error(j_common_ptr info) {
  auto* failure = reinterpret_cast<Failure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// Warnings are not printed. A picture whose data ends early is refused rather than shown half
// grey; the decoder's other warnings (a stray byte between markers) leave a picture that is whole.
void on_message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) fail_with(info, "the picture is cut short");
}

void on_progress(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    fail_with(info, "too many scans");
  }
}

// Adobe's CMYK pictures store the inks inverted; others store them as they are.
void cmyk_to_rgba(std::uint8_t* pixels, std::size_t count, bool inverted) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = pixels + i * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    }
    p[0] = static_cast<std::uint8_t>(c * k / 255);
    p[1] = static_cast<std::uint8_t>(m * k / 255);
    p[2] = static_cast<std::uint8_t>(y * k / 255);
    p[3] = 255;
  }
}

bool decode_into(jpeg_decompress_struct& info, Failure& failure, jpeg_progress_mgr& progress,
                 std::span<const std::uint8_t> bytes, DecodedImage& out) {
  if (setjmp(failure.jump) != 0) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  progress.progress_monitor = on_progress;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The header alone: nothing is allocated for a picture that claims to be too large.
  if (!picture_size_allowed(info.image_width, info.image_height)) {
    failure.too_large = true;
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  out.rgba.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgba.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  if (cmyk) cmyk_to_rgba(out.rgba.data(), out.rgba.size() / 4, info.saw_Adobe_marker != 0);
  return true;
}

}  // namespace

Result<DecodedImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct info{};
  Failure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = on_error;
  failure.manager.emit_message = on_message;
  jpeg_progress_mgr progress{};
  DecodedImage decoded;
  const bool done = decode_into(info, failure, progress, bytes, decoded);
  jpeg_destroy_decompress(&info);
  if (!done) {
    if (failure.too_large) return make_error("picture too large");
    return make_error(std::string("unreadable JPEG picture (") + failure.message + ")");
  }
  return decoded;
}

}  // namespace tolvane::ui
