// The ready-made answers of the test servers.

#include "testsupport/test_server.h"

#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tolvane::testsupport {
namespace {

// The whole text has to be digits: from_chars takes no sign or leading space for an unsigned
// value, and the check on `stop` turns down leftovers such as the "x" of "12x". Empty text and
// values beyond 64 bits give nothing too.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// As built by default it stands for a range that can't be met, which file_answer turns into a 416.
struct ByteRange {
  bool satisfiable = false;
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
};

// One range of a "Range" header against a body of `size` bytes; nothing when the header is
// missing or is not one plain byte range, which servers may ignore.
std::optional<ByteRange> requested_range(std::string_view header, std::uint64_t size) {
  constexpr std::string_view unit = "bytes=";
  if (header.substr(0, unit.size()) != unit) {
    return std::nullopt;
  }
  const std::string_view bounds = header.substr(unit.size());
  const std::size_t dash = bounds.find('-');
  // A comma means several ranges, which are treated like a missing header.
  if (dash == std::string_view::npos || bounds.find(',') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view from = bounds.substr(0, dash);
  const std::string_view to = bounds.substr(dash + 1);
  if (from.empty()) {  // the last N bytes
    const auto suffix = parse_decimal(to);
    if (!suffix) {
      return std::nullopt;
    }
    if (*suffix == 0 || size == 0) {
      return ByteRange{};
    }
    // For 4096 bytes, "-100" gives 3996 to 4095; "-5000" asks for more than there is and gives the
    // whole body.
    return ByteRange{true, *suffix >= size ? 0 : size - *suffix, size - 1};
  }
  const auto first = parse_decimal(from);
  // An open end becomes the largest value and is cut to the last byte below: "96-" of 4096 bytes
  // gives 96 to 4095.
  const auto last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : parse_decimal(to);
  if (!first || !last || *last < *first) {
    return std::nullopt;
  }
  // This also catches an empty body, so size - 1 below can't wrap around.
  if (*first >= size) {
    return ByteRange{};
  }
  return ByteRange{true, *first, std::min(*last, size - 1)};
}

}  // namespace

Answer text_answer(std::string body, int status, std::string content_type) {
  return Answer{.status = status, .headers = {{"Content-Type", std::move(content_type)}}, .body = std::move(body)};
}

Answer redirect_answer(int status, std::string location) {
  return Answer{.status = status, .headers = {{"Location", std::move(location)}}};
}

// Compresses in a single deflate call, which works because the output buffer is sized with
// deflateBound beforehand. Anything but Z_STREAM_END therefore counts as a failure.
Answer gzip_answer(std::string_view plain, std::string content_type, int status) {
  z_stream stream{};
  // 16 added to the window bits asks zlib for the gzip wrapper instead of the zlib one.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip_answer: deflateInit2 failed");
  }
  std::string packed(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  // The buffer was sized for the worst case, so it is cut to the bytes really written. The stream
  // is released before the result is looked at, so that the throw doesn't leak it.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("gzip_answer: deflate failed");
  }
  return Answer{.status = status,
                .headers = {{"Content-Type", std::move(content_type)}, {"Content-Encoding", "gzip"}},
                .body = std::move(packed)};
}

// Answers in one of three ways: the whole content when there is no usable range, 416 with the real
// size when the range lies outside it, otherwise 206 with the slice.
Answer file_answer(const Request& request, std::string content) {
  const std::uint64_t size = content.size();
  const auto range = requested_range(request.header("Range"), size);
  if (!range) {
    return Answer{.headers = {{"Accept-Ranges", "bytes"}}, .body = std::move(content)};
  }
  if (!range->satisfiable) {
    return Answer{.status = 416, .headers = {{"Content-Range", "bytes */" + std::to_string(size)}}};
  }
  const std::string content_range =
      "bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" + std::to_string(size);
  // `last` is inclusive, hence the + 1: 96 to 4095 is 4000 bytes.
  return Answer{.status = 206,
                .headers = {{"Accept-Ranges", "bytes"}, {"Content-Range", content_range}},
                .body = content.substr(range->first, range->last - range->first + 1)};
}

// This and the two functions below take an answer and hand it back changed, so they can be wrapped
// around each other and around the makers above.
Answer sent_slowly(Answer answer, std::size_t piece_size, std::chrono::milliseconds delay) {
  answer.piece_size = piece_size;
  answer.piece_delay = delay;
  return answer;
}

// Counts body bytes, not headers. The announced length stays that of the full body, which is how
// the client can tell that something is missing.
Answer dropped_after(Answer answer, std::size_t bytes) {
  answer.cut_after = bytes;
  answer.cut = Cut::Drop;
  return answer;
}

// After `bytes` the connection stays open and silent until `limit` passes or the server stops;
// then it is cut as well.
Answer stalled_after(Answer answer, std::size_t bytes, std::chrono::milliseconds limit) {
  answer.cut_after = bytes;
  answer.cut = Cut::Stall;
  answer.stall_limit = limit;
  return answer;
}

}  // namespace tolvane::testsupport
