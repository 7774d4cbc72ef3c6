// The messages between the picture cache and the child that decodes for it, and the decoder that
// runs in this process. All numbers are little-endian; a request is
//   u32 width, u32 height, u32 source length, the source's bytes, then the picture's bytes;
// a reply is one status byte, then for 0 (drawn) u32 width, u32 height and the straight-alpha RGBA
// pixels, and for 1 (refused) the refusal's text.
#include <cstring>
#include <string>

#include "ui/toolkit/picture_decoder.h"

namespace tolvane::ui {

namespace {

constexpr std::uint8_t kDrawn = 0;
constexpr std::uint8_t kRefused = 1;
// A refusal's text is a decoder's short message.
constexpr std::size_t kMaxMessageBytes = 512;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads a u32 at `at` and moves past it; false when the bytes end first.
bool take_u32(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint32_t& value) {
  if (bytes.size() - at < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  at += 4;
  return true;
}

std::uint32_t side(int pixels) { return pixels > 0 ? static_cast<std::uint32_t>(pixels) : 0u; }

class InProcessDecoder final : public PictureDecoder {
 public:
  Result<RgbaImage, PictureFailure> decode(std::span<const std::uint8_t> bytes, std::string_view source, int width,
                                           int height) override {
    Result<RgbaImage> decoded = decode_image(bytes, source, width, height);
    if (!decoded) return PictureFailure{decoded.error(), false};
    return std::move(*decoded);
  }
};

}  // namespace

std::unique_ptr<PictureDecoder> in_process_picture_decoder() { return std::make_unique<InProcessDecoder>(); }

std::vector<std::uint8_t> encode_picture_request(std::span<const std::uint8_t> bytes, std::string_view source,
                                                 int width, int height) {
  std::vector<std::uint8_t> out;
  out.reserve(12 + source.size() + bytes.size());
  put_u32(out, side(width));
  put_u32(out, side(height));
  put_u32(out, static_cast<std::uint32_t>(source.size()));
  out.insert(out.end(), source.begin(), source.end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

std::vector<std::uint8_t> answer_picture_request(std::span<const std::uint8_t> request) {
  std::size_t at = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t source_length = 0;
  Result<RgbaImage> decoded = make_error("unreadable picture request");
  if (take_u32(request, at, width) && take_u32(request, at, height) && take_u32(request, at, source_length) &&
      request.size() - at >= source_length && width <= static_cast<std::uint32_t>(kMaxImageSide) &&
      height <= static_cast<std::uint32_t>(kMaxImageSide)) {
    const std::string_view source(reinterpret_cast<const char*>(request.data() + at), source_length);
    decoded =
        decode_image(request.subspan(at + source_length), source, static_cast<int>(width), static_cast<int>(height));
  }
  std::vector<std::uint8_t> reply;
  if (!decoded) {
    const std::string& message = decoded.error();
    const std::size_t length = std::min(message.size(), kMaxMessageBytes);
    reply.resize(1 + length);
    reply[0] = kRefused;
    std::memcpy(reply.data() + 1, message.data(), length);
    return reply;
  }
  reply.reserve(9 + decoded->rgba.size());
  reply.push_back(kDrawn);
  put_u32(reply, side(decoded->width));
  put_u32(reply, side(decoded->height));
  reply.insert(reply.end(), decoded->rgba.begin(), decoded->rgba.end());
  return reply;
}

Result<RgbaImage> decode_picture_reply(std::span<const std::uint8_t> reply) {
  if (reply.empty()) return make_error("unreadable picture reply");
  if (reply[0] == kRefused) {
    const auto text = reply.subspan(1, std::min(reply.size() - 1, kMaxMessageBytes));
    std::string message(text.begin(), text.end());
    if (message.empty()) message = "unreadable picture";
    return make_error(std::move(message));
  }
  std::size_t at = 1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (reply[0] != kDrawn || !take_u32(reply, at, width) || !take_u32(reply, at, height)) {
    return make_error("unreadable picture reply");
  }
  if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(kMaxImageSide) ||
      height > static_cast<std::uint32_t>(kMaxImageSide) ||
      static_cast<std::uint64_t>(width) * height > kMaxImagePixels ||
      reply.size() - at != static_cast<std::uint64_t>(width) * height * 4) {
    return make_error("unreadable picture reply");
  }
  RgbaImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.assign(reply.begin() + static_cast<std::ptrdiff_t>(at), reply.end());
  return image;
}

}  // namespace tolvane::ui
