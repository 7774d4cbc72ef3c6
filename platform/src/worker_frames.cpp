// The frames a worker process and its parent exchange.

#include "worker_frames.h"

#include <algorithm>
#include <cstring>

namespace tolvane::platform {
namespace {

// A body is grown as its bytes arrive, not allocated at the length its header claims.
constexpr std::size_t kBodyGrowth = 64 * 1024;

}  // namespace

std::uint64_t frame_length(const std::array<std::uint8_t, kFrameHeaderBytes>& header) {
  std::uint64_t length = 0;
  // The lowest byte comes first, so 00 01 followed by zeros is 256. Widening before the shift
  // matters: it reaches 56 bits.
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) length |= std::uint64_t{header[i]} << (8 * i);
  return length;
}

std::array<std::uint8_t, kFrameHeaderBytes> frame_header(std::uint64_t length) {
  std::array<std::uint8_t, kFrameHeaderBytes> header{};
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) header[i] = static_cast<std::uint8_t>(length >> (8 * i));
  return header;
}

std::span<std::uint8_t> FrameReader::space() {
  if (state_ != State::Partial) return {};
  if (header_filled_ < kFrameHeaderBytes) {
    return std::span<std::uint8_t>(header_).subspan(header_filled_);
  }
  // While Partial, body_filled_ is below length_, so the span returned is never empty. Growing may
  // move the storage, which invalidates spans handed out earlier.
  if (body_filled_ == body_.size()) {
    const std::uint64_t grown = std::max<std::uint64_t>(2 * body_.size(), kBodyGrowth);
    // Doubles up to the claimed length: a 200 KiB body grows to 64, 128, then 200 KiB.
    body_.resize(static_cast<std::size_t>(std::min(length_, grown)));
  }
  return std::span<std::uint8_t>(body_).subspan(body_filled_);
}

// The count must not exceed the size of the span space() last returned; it is not checked here.
FrameReader::State FrameReader::commit(std::size_t count) {
  if (state_ != State::Partial || count == 0) return state_;
  if (header_filled_ < kFrameHeaderBytes) {
    header_filled_ += count;
    if (header_filled_ < kFrameHeaderBytes) return state_;
    length_ = frame_length(header_);
    // Decided before body_ gets any storage, so an oversized claim costs no memory.
    if (length_ > max_length_) {
      state_ = State::TooLong;
    } else if (length_ == 0) {
      // No body bytes will follow to complete an empty frame, so it ends with its header.
      state_ = State::Complete;
    }
    return state_;
  }
  body_filled_ += count;
  if (body_filled_ == length_) state_ = State::Complete;
  return state_;
}

FrameReader::State FrameReader::add(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // Reached only with bytes left over, so adding an empty span leaves a whole frame Complete.
    if (state_ == State::Complete) state_ = State::Trailing;
    if (state_ != State::Partial) return state_;
    const std::span<std::uint8_t> room = space();
    const std::size_t count = std::min(room.size(), bytes.size());
    std::memcpy(room.data(), bytes.data(), count);
    commit(count);
    bytes = bytes.subspan(count);
  }
  return state_;
}

bool is_worker_hello(FrameReader& reader) {
  if (reader.state() != FrameReader::State::Complete) return false;
  // take() moves the body out, so a second call on the same reader returns false.
  const std::vector<std::uint8_t> body = reader.take();
  return std::string_view(reinterpret_cast<const char*>(body.data()), body.size()) == kWorkerHello;
}

}  // namespace tolvane::platform
