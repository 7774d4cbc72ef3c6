// JPEG pictures through libjpeg-turbo, decoded at the smallest of its scales (1/8 to 8/8) that is
// still at least the size asked for, and shrunk from there. Its errors leave through longjmp: only
// decode_into calls setjmp, and every object it changes lives in its caller, so nothing the jump
// passes over needs destroying and nothing it comes back to is left undefined.
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_scaler.h"
#include "raster_decoders.h"

namespace tolvane::ui {

namespace {

// A progressive picture may hold any number of scans, each a pass over the whole picture: a few
// kilobytes can keep the decoder busy for minutes. Real pictures hold about ten, and the scans of a
// large picture are bounded by the pixels they pass over: a dozen at 4096 x 4096.
constexpr int kMaxScans = 40;
constexpr std::uint64_t kMaxScannedPixels = 12ull * 4096 * 4096;
// What the decoder may allocate for one picture (a progressive picture keeps every coefficient:
// 100 MB for 4096 x 4096 pixels of full colour).
constexpr long kMaxDecoderMemory = 192L * 1024 * 1024;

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

bool too_many_scans(const jpeg_decompress_struct& info, int scans) {
  return scans > kMaxScans ||
         static_cast<std::uint64_t>(scans) * info.image_width * info.image_height > kMaxScannedPixels;
}

void on_progress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (too_many_scans(*decompress, decompress->input_scan_number)) fail_with(info, "too many scans");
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

// The scans the picture holds, counted from its markers before anything is decoded: each start of
// scan, with the coded data after it skipped to the next marker. The count stops where the data
// does; what is wrong with the picture is the decoder's to say. The progress monitor counts again
// as the decoder reads, in case the two ever differ.
int count_scans(std::span<const std::uint8_t> bytes) {
  int scans = 0;
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    // The decoder skips stray bytes before a marker, and so does the count.
    while (at < bytes.size() && bytes[at] != 0xFF) ++at;
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;
    if (at >= bytes.size()) return scans;
    const std::uint8_t marker = bytes[at++];
    if (marker == 0xD9) return scans;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (at + 1 >= bytes.size()) return scans;
    const std::size_t length = static_cast<std::size_t>(bytes[at]) << 8 | bytes[at + 1];
    if (length < 2) return scans;
    at += length;
    if (marker != 0xDA) continue;
    ++scans;
    // Coded data: a 0xFF in it is followed by 0 (a stuffed byte) or a restart marker.
    while (at + 1 < bytes.size() &&
           !(bytes[at] == 0xFF && bytes[at + 1] != 0 && !(bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7))) {
      ++at;
    }
  }
  return scans;
}

// The smallest scale of libjpeg-turbo's (n/8) whose output is at least `size`.
void choose_scale(jpeg_decompress_struct& info, PictureSize size) {
  info.scale_denom = 8;
  for (unsigned int eighths = 1; eighths <= 8; ++eighths) {
    info.scale_num = eighths;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width >= static_cast<JDIMENSION>(size.width) &&
        info.output_height >= static_cast<JDIMENSION>(size.height)) {
      return;
    }
  }
}

bool decode_into(jpeg_decompress_struct& info, Failure& failure, jpeg_progress_mgr& progress,
                 std::span<const std::uint8_t> bytes, PictureSize box, std::vector<std::uint8_t>& row,
                 std::optional<RowScaler>& scaler, RgbaImage& out) {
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
  if (too_many_scans(info, count_scans(bytes))) fail_with(reinterpret_cast<j_common_ptr>(&info), "too many scans");
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  const PictureSize size =
      fitted_size(static_cast<int>(info.image_width), static_cast<int>(info.image_height), box.width, box.height);
  choose_scale(info, size);
  jpeg_start_decompress(&info);
  scaler.emplace(static_cast<int>(info.output_width), static_cast<int>(info.output_height), size, out);
  row.resize(static_cast<std::size_t>(info.output_width) * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows = row.data();
    jpeg_read_scanlines(&info, &rows, 1);
    if (cmyk) cmyk_to_rgba(row.data(), info.output_width, info.saw_Adobe_marker != 0);
    scaler->add(row.data());
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

Result<RgbaImage> decode_jpeg(std::span<const std::uint8_t> bytes, int width, int height) {
  jpeg_decompress_struct info{};
  Failure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = on_error;
  failure.manager.emit_message = on_message;
  jpeg_progress_mgr progress{};
  std::vector<std::uint8_t> row;
  std::optional<RowScaler> scaler;
  RgbaImage decoded;
  const bool done = decode_into(info, failure, progress, bytes, {width, height}, row, scaler, decoded);
  jpeg_destroy_decompress(&info);
  if (!done) {
    if (failure.too_large) return make_error("picture too large");
    return make_error(std::string("unreadable JPEG picture (") + failure.message + ")");
  }
  return decoded;
}

}  // namespace tolvane::ui
