#pragma once
// TCP on the loopback address 127.0.0.1 only: a listener and connected streams, with time-outs.
// Sockets are never inherited by child processes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane::platform {

// How one read ended.
enum class ReadStatus {
  Data,         // `size` bytes arrived
  EndOfStream,  // the other side closed the connection in order
  TimedOut,
  Reset,    // connection reset by the other side
  Aborted,  // connection aborted on this side
  Failed,   // any other error; see `error`
};

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::size_t size = 0;
  std::string error;  // the system's text when Failed
};

// A connected stream; closed when destroyed.
class LoopbackStream {
 public:
  LoopbackStream() = default;
  ~LoopbackStream();
  LoopbackStream(LoopbackStream&& other) noexcept;
  LoopbackStream& operator=(LoopbackStream&& other) noexcept;
  LoopbackStream(const LoopbackStream&) = delete;
  LoopbackStream& operator=(const LoopbackStream&) = delete;

  bool is_open() const { return socket_ != kNone; }
  // Sends every byte or fails with the system's text.
  Result<void> send_all(std::string_view bytes);
  // Waits up to `timeout` for data and takes what one receive gives, at most buffer.size() bytes.
  ReadResult read_some(std::span<char> buffer, std::chrono::milliseconds timeout);
  void close();

 private:
  friend class LoopbackListener;
  friend Result<LoopbackStream> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout);
  static constexpr std::intptr_t kNone = -1;
  explicit LoopbackStream(std::intptr_t socket) : socket_(socket) {}
  std::intptr_t socket_ = kNone;  // a SOCKET on Windows, a descriptor on Linux
};

// A listening socket on 127.0.0.1; closed when destroyed.
class LoopbackListener {
 public:
  LoopbackListener() = default;
  ~LoopbackListener();
  LoopbackListener(LoopbackListener&& other) noexcept;
  LoopbackListener& operator=(LoopbackListener&& other) noexcept;
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port) and listens. The port is held exclusively: on
  // Windows with SO_EXCLUSIVEADDRUSE, so that no other process can bind it too; on Linux without
  // SO_REUSEPORT (SO_REUSEADDR only lets the port be bound again while connections of an earlier
  // owner linger, never beside a live listener).
  static Result<LoopbackListener> listen(std::uint16_t port, int backlog = 128);

  // The bound port, also when 0 was asked for.
  std::uint16_t port() const { return port_; }
  // Waits up to `timeout` (none: without limit) for the next connection; "timed out" when none came,
  // "stopped" once stop() was called. The wait sleeps in the system: no wake-up until one of them.
  Result<LoopbackStream> accept(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // From any thread: ends the accept() waiting now, and makes every later one return "stopped" at once.
  void stop();
  void close();

 private:
  std::intptr_t socket_ = LoopbackStream::kNone;
  // What stop() signals: an eventfd on Linux; on Windows a manual-reset event, beside the event
  // that tells a waiting connection.
  std::intptr_t stop_signal_ = LoopbackStream::kNone;
  std::intptr_t accept_event_ = LoopbackStream::kNone;
  std::uint16_t port_ = 0;
};

// Connects to 127.0.0.1:`port`, giving up after `timeout`.
Result<LoopbackStream> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace tolvane::platform
