// Ownership of the socket handles; the system calls are in the _linux and _win32 files.

#include "platform/loopback_socket.h"

#include <utility>

namespace tolvane::platform {

LoopbackStream::~LoopbackStream() { close(); }

// The source is left with kNone, so its destructor does not close the handle that moved here.
LoopbackStream::LoopbackStream(LoopbackStream&& other) noexcept : socket_(std::exchange(other.socket_, kNone)) {}

LoopbackStream& LoopbackStream::operator=(LoopbackStream&& other) noexcept {
  // Without this check a self-move would close the socket it is meant to keep.
  if (this != &other) {
    close();
    socket_ = std::exchange(other.socket_, kNone);
  }
  return *this;
}

LoopbackListener::~LoopbackListener() { close(); }

// The handles and the port move together, leaving the source as a closed listener with port 0.
LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : socket_(std::exchange(other.socket_, LoopbackStream::kNone)),
      stop_signal_(std::exchange(other.stop_signal_, LoopbackStream::kNone)),
      accept_event_(std::exchange(other.accept_event_, LoopbackStream::kNone)),
      port_(std::exchange(other.port_, 0)) {}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
  if (this != &other) {
    // The old handles must be closed before they are overwritten, or they would leak.
    close();
    socket_ = std::exchange(other.socket_, LoopbackStream::kNone);
    stop_signal_ = std::exchange(other.stop_signal_, LoopbackStream::kNone);
    accept_event_ = std::exchange(other.accept_event_, LoopbackStream::kNone);
    port_ = std::exchange(other.port_, 0);
  }
  return *this;
}

}  // namespace tolvane::platform
