// What both systems share of a worker process: the texts of its failures, its frames, and the
// child's loop over its requests.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/worker_process.h"
#include "worker_frames.h"

namespace tolvane::platform {
namespace {

// A body is grown as its bytes arrive, not allocated at the length its header claims.
constexpr std::size_t kBodyGrowth = 64 * 1024;

std::uint64_t frame_length(const std::array<std::uint8_t, kFrameHeaderBytes>& header) {
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) length |= std::uint64_t{header[i]} << (8 * i);
  return length;
}

bool write_frame(std::FILE* out, std::span<const std::uint8_t> bytes) {
  const auto header = frame_header(bytes.size());
  if (std::fwrite(header.data(), 1, header.size(), out) != header.size()) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
  return std::fflush(out) == 0;
}

}  // namespace

std::string_view worker_failure_text(WorkerFailure failure) {
  switch (failure) {
    case WorkerFailure::CouldNotStart:
      return "couldn't be started";
    case WorkerFailure::OverCpuTime:
      return "over its CPU time budget";
    case WorkerFailure::OverWallTime:
      return "over its time budget";
    case WorkerFailure::OverMemory:
      return "over its memory budget";
    case WorkerFailure::Ended:
      return "ended before it replied";
    case WorkerFailure::BadReply:
      return "sent a reply that was not a frame or was too long";
  }
  return "failed";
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
  if (body_filled_ == body_.size()) {
    const std::uint64_t grown = std::max<std::uint64_t>(2 * body_.size(), kBodyGrowth);
    body_.resize(static_cast<std::size_t>(std::min(length_, grown)));
  }
  return std::span<std::uint8_t>(body_).subspan(body_filled_);
}

FrameReader::State FrameReader::commit(std::size_t count) {
  if (state_ != State::Partial || count == 0) return state_;
  if (header_filled_ < kFrameHeaderBytes) {
    header_filled_ += count;
    if (header_filled_ < kFrameHeaderBytes) return state_;
    length_ = frame_length(header_);
    if (length_ > max_length_) {
      state_ = State::TooLong;
    } else if (length_ == 0) {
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
  const std::vector<std::uint8_t> body = reader.take();
  return std::string_view(reinterpret_cast<const char*>(body.data()), body.size()) == kWorkerHello;
}

int serve_worker_requests(const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& answer) {
  // Over the memory limit the system sets for this process an allocation fails: ending with a code
  // of our own lets the parent name the budget instead of a crash.
  std::set_new_handler([] { std::_Exit(kWorkerOutOfMemoryExit); });
  const auto streams = open_worker_streams();
  if (!streams) return 1;
  const auto* hello = reinterpret_cast<const std::uint8_t*>(kWorkerHello.data());
  if (!write_frame(streams->replies, std::span(hello, kWorkerHello.size()))) return 1;
  for (;;) {
    std::array<std::uint8_t, kFrameHeaderBytes> header{};
    const std::size_t got = std::fread(header.data(), 1, header.size(), streams->requests);
    if (got == 0 && std::feof(streams->requests)) return 0;
    if (got != header.size()) return 1;
    const std::uint64_t length = frame_length(header);
    std::vector<std::uint8_t> request;
    if (length > request.max_size()) return 1;
    request.resize(static_cast<std::size_t>(length));
    if (!request.empty() && std::fread(request.data(), 1, request.size(), streams->requests) != request.size()) {
      return 1;
    }
    if (!write_frame(streams->replies, answer(request))) return 1;
  }
}

}  // namespace tolvane::platform
