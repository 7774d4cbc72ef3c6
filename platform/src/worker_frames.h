#pragma once
// What both sides of a worker process share: the frame (an 8-byte little-endian length, then that
// many bytes), the greeting a child sends once it is ready, how a child tells that an allocation
// failed, and the child's standard streams.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tolvane::platform {

inline constexpr std::size_t kFrameHeaderBytes = 8;

// The first frame a child sends, before it reads any request: the parent counts a request's time
// from there, so that loading the program is never charged to a picture, and a program that is no
// worker is told apart from one that ended on a request.
inline constexpr std::string_view kWorkerHello = "tolvane worker 1";

// The exit code of a child whose allocation failed (over the system's memory limit).
inline constexpr int kWorkerOutOfMemoryExit = 86;

// How often the parent looks at the child's CPU time and memory while it waits.
inline constexpr std::chrono::milliseconds kWorkerTick{10};

std::array<std::uint8_t, kFrameHeaderBytes> frame_header(std::uint64_t length);
// The length a frame header gives.
std::uint64_t frame_length(const std::array<std::uint8_t, kFrameHeaderBytes>& header);

// Gathers one frame from the bytes that arrive, refusing one longer than its limit unread.
class FrameReader {
 public:
  enum class State {
    Partial,   // more bytes to come
    Complete,  // the frame is whole
    TooLong,   // its length is over the limit
    Trailing,  // bytes arrived past its end
  };

  explicit FrameReader(std::uint64_t max_length) : max_length_(max_length) {}

  // Where the next bytes go, to be counted with commit(): the rest of the header, then a part of
  // the body; empty once the frame is whole or refused.
  std::span<std::uint8_t> space();
  State commit(std::size_t count);
  // Copies bytes in (through space() and commit()); any past the frame's end make it Trailing.
  State add(std::span<const std::uint8_t> bytes);

  State state() const { return state_; }
  bool started() const { return header_filled_ > 0; }
  std::vector<std::uint8_t> take() { return std::move(body_); }

 private:
  std::uint64_t max_length_;
  std::array<std::uint8_t, kFrameHeaderBytes> header_{};
  std::size_t header_filled_ = 0;
  std::uint64_t length_ = 0;
  std::vector<std::uint8_t> body_;
  std::size_t body_filled_ = 0;
  State state_ = State::Partial;
};

// Whether the reader holds exactly the greeting.
bool is_worker_hello(FrameReader& reader);

// The child's streams for requests and replies. Its standard output is moved aside for the replies
// and pointed at standard error, so that a library that prints cannot break a frame; both are
// switched to binary on Windows. None when a stream is missing.
struct WorkerStreams {
  std::FILE* requests;
  std::FILE* replies;
};
std::optional<WorkerStreams> open_worker_streams();

}  // namespace tolvane::platform
