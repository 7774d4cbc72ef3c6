#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/loopback_socket.h"
#include "system_error.h"

namespace tolvane::platform {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Waits for `events` on `fd`; 1 ready, 0 timed out, -1 error (errno set). EINTR restarts the
// wait with the time that is left.
int wait_for(int fd, short events, std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  for (;;) {
    int ms = -1;
    if (timeout) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

Error system_error() { return make_error(last_system_error_text()); }

}  // namespace

void LoopbackStream::close() {
  if (socket_ != kNone) ::close(static_cast<int>(socket_));
  socket_ = kNone;
}

Result<void> LoopbackStream::send_all(std::string_view bytes) {
  if (socket_ == kNone) return make_error("the connection is closed");
  while (!bytes.empty()) {
    // No SIGPIPE when the other side has gone: the error comes back here instead.
    const ssize_t n = ::send(static_cast<int>(socket_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

ReadResult LoopbackStream::read_some(std::span<char> buffer, std::chrono::milliseconds timeout) {
  if (socket_ == kNone) return {ReadStatus::Failed, 0, "the connection is closed"};
  const int fd = static_cast<int>(socket_);
  const int ready = wait_for(fd, POLLIN, timeout);
  if (ready == 0) return {ReadStatus::TimedOut, 0, {}};
  ssize_t n = -1;
  if (ready > 0) {
    do {
      n = ::recv(fd, buffer.data(), buffer.size(), 0);
    } while (n < 0 && errno == EINTR);
  }
  if (n > 0) return {ReadStatus::Data, static_cast<std::size_t>(n), {}};
  if (n == 0) return {ReadStatus::EndOfStream, 0, {}};
  if (errno == ECONNRESET) return {ReadStatus::Reset, 0, {}};
  if (errno == ECONNABORTED) return {ReadStatus::Aborted, 0, {}};
  return {ReadStatus::Failed, 0, last_system_error_text()};
}

void LoopbackListener::close() {
  if (socket_ != LoopbackStream::kNone) ::close(static_cast<int>(socket_));
  if (stop_signal_ != LoopbackStream::kNone) ::close(static_cast<int>(stop_signal_));
  socket_ = LoopbackStream::kNone;
  stop_signal_ = LoopbackStream::kNone;
  port_ = 0;
}

void LoopbackListener::stop() {
  if (stop_signal_ == LoopbackStream::kNone) return;
  const std::uint64_t one = 1;
  // The counter only grows; a write can fail only when it is full, and then it is signalled anyway.
  ssize_t written = -1;
  do {
    written = ::write(static_cast<int>(stop_signal_), &one, sizeof one);
  } while (written < 0 && errno == EINTR);
}

Result<LoopbackListener> LoopbackListener::listen(std::uint16_t port, int backlog) {
  LoopbackListener listener;
  // Non-blocking, so that a connection that goes away before accept() cannot hold it up.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return system_error();
  listener.socket_ = fd;
  const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop < 0) return system_error();
  listener.stop_signal_ = stop;
  // Linux refuses a second listener on a bound port even with SO_REUSEADDR; the option only
  // keeps lingering TIME_WAIT connections of an earlier owner from blocking the bind.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = loopback(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return system_error();
  if (::listen(fd, backlog) != 0) return system_error();
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return system_error();
  listener.port_ = ntohs(bound.sin_port);
  return listener;
}

Result<LoopbackStream> LoopbackListener::accept(std::optional<std::chrono::milliseconds> timeout) {
  if (socket_ == LoopbackStream::kNone) return make_error("the listener is closed");
  const int fd = static_cast<int>(socket_);
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  for (;;) {
    int ms = -1;
    if (timeout) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd waits[2] = {{fd, POLLIN, 0}, {static_cast<int>(stop_signal_), POLLIN, 0}};
    const int ready = ::poll(waits, 2, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return system_error();
    // The signal is never read, so that it stays set for every later call.
    if (waits[1].revents != 0) return make_error("stopped");
    if (ready == 0) return make_error("timed out");
    // The accepted socket is blocking again: accept4 does not pass O_NONBLOCK on.
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) return LoopbackStream(client);
    // The connection may have gone between the wake-up and the accept.
    if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK) return system_error();
  }
}

Result<LoopbackStream> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return system_error();
  LoopbackStream stream(fd);
  const sockaddr_in address = loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return system_error();
    const int ready = wait_for(fd, POLLOUT, timeout);
    if (ready == 0) return make_error("timed out");
    if (ready < 0) return system_error();
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return system_error();
    if (error != 0) return make_error(system_error_text(static_cast<unsigned long>(error)));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return stream;
}

}  // namespace tolvane::platform
