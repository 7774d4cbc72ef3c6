/*
 * Carries byte streams between processes on one machine over loopback TCP. listen() prepares a
 * bound socket and two events, one for arriving connections and one for stopping; accept() sleeps
 * on both, and stop() ends that sleep from another thread. accept() and connect_loopback() each
 * hand out a LoopbackStream that is switched back to blocking mode first, so send_all() can simply
 * block while read_some() gets its time limit from select(). Handles are kept as std::intptr_t,
 * with kNone for one that is absent, and both listen() and connect_loopback() start Winsock before
 * they touch a socket.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "platform/loopback_socket.h"
#include "system_error.h"

namespace tolvane::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Winsock is started once for the whole process and never stopped.
Result<void> winsock_ready() {
  // The static's initialiser runs once even when threads race here, and its result is kept: a
  // failed start is reported again to every later caller, not retried.
  static const int status = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  // WSAStartup returns its error code directly; WSAGetLastError() can't be used when the start has
  // failed.
  if (status != 0) return make_error(system_error_text(static_cast<unsigned long>(status)));
  return {};
}

// Reads the thread's last Winsock error, so it has to be called before another Winsock call can
// replace that value.
Error socket_error() { return make_error(system_error_text(static_cast<unsigned long>(WSAGetLastError()))); }

SOCKET as_socket(std::intptr_t s) { return static_cast<SOCKET>(s); }

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Port and address go in network byte order: port 8080 is 0x1F90 and is stored as the bytes 1F 90.
// Binding to the loopback address keeps other machines from connecting.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A socket that child processes do not inherit.
SOCKET new_socket() {
  SOCKET s =
      WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
    // Systems that predate the flag: clear the handle's inheritance instead.
    s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  }
  if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}

// Waits until `s` is readable (or writable); 1 ready, 0 timed out, -1 error.
int wait_for(SOCKET s, bool write, std::optional<std::chrono::milliseconds> timeout) {
  // select() rewrites the sets it is given, so they are built afresh for each call. Its first
  // argument is ignored on Windows.
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  timeval limit{};
  if (timeout) {
    // A negative timeout becomes 0, which only polls. Otherwise it is split into seconds and
    // microseconds: 1500 ms gives tv_sec 1 and tv_usec 500000. Without a timeout select() gets a
    // null pointer and waits indefinitely.
    const auto ms = std::max<std::chrono::milliseconds::rep>(timeout->count(), 0);
    limit.tv_sec = static_cast<long>(ms / 1000);
    limit.tv_usec = static_cast<long>((ms % 1000) * 1000);
  }
  // A failed non-blocking connect is reported in the exception set, not the write set.
  const int r = select(0, write ? nullptr : &ready, write ? &ready : nullptr, write ? &failed : nullptr,
                       timeout ? &limit : nullptr);
  if (r == SOCKET_ERROR) return -1;
  return r > 0 ? 1 : 0;
}

}  // namespace

// Resetting to kNone makes a second close() harmless and lets send_all() and read_some() refuse a
// closed stream.
void LoopbackStream::close() {
  if (socket_ != kNone) closesocket(as_socket(socket_));
  socket_ = kNone;
}

Result<void> LoopbackStream::send_all(std::string_view bytes) {
  if (socket_ == kNone) return make_error("the connection is closed");
  while (!bytes.empty()) {
    // send() takes an int length, so large input goes out in pieces of at most 1 GiB. It may also
    // accept less than it was offered, hence the loop advances by n. After an error, part of the
    // bytes may already have been sent.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
    const int n = ::send(as_socket(socket_), bytes.data(), chunk, 0);
    if (n == SOCKET_ERROR) return socket_error();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

ReadResult LoopbackStream::read_some(std::span<char> buffer, std::chrono::milliseconds timeout) {
  if (socket_ == kNone) return {ReadStatus::Failed, 0, "the connection is closed"};
  const SOCKET s = as_socket(socket_);
  const int ready = wait_for(s, false, timeout);
  if (ready == 0) return {ReadStatus::TimedOut, 0, {}};
  // Starting from SOCKET_ERROR lets a failed wait skip recv() and end in the same error handling
  // below as a failed recv().
  int n = SOCKET_ERROR;
  if (ready > 0) n = ::recv(s, buffer.data(), static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 30)), 0);
  if (n > 0) return {ReadStatus::Data, static_cast<std::size_t>(n), {}};
  if (n == 0) return {ReadStatus::EndOfStream, 0, {}};
  const int error = WSAGetLastError();
  if (error == WSAECONNRESET) return {ReadStatus::Reset, 0, {}};
  if (error == WSAECONNABORTED) return {ReadStatus::Aborted, 0, {}};
  return {ReadStatus::Failed, 0, system_error_text(static_cast<unsigned long>(error))};
}

// accept() works on copies of these handles, so a thread waiting there must be stopped and have
// returned before this runs.
void LoopbackListener::close() {
  if (socket_ != LoopbackStream::kNone) closesocket(as_socket(socket_));
  if (accept_event_ != LoopbackStream::kNone) WSACloseEvent(as_handle(accept_event_));
  if (stop_signal_ != LoopbackStream::kNone) CloseHandle(as_handle(stop_signal_));
  socket_ = LoopbackStream::kNone;
  accept_event_ = LoopbackStream::kNone;
  stop_signal_ = LoopbackStream::kNone;
  port_ = 0;
}

void LoopbackListener::stop() {
  // The event stays set, so an accept() that starts after stop() also returns "stopped". No handle
  // is closed here, which leaves them valid for the waiting thread.
  if (stop_signal_ != LoopbackStream::kNone) SetEvent(as_handle(stop_signal_));
}

Result<LoopbackListener> LoopbackListener::listen(std::uint16_t port, int backlog) {
  if (auto ready = winsock_ready(); !ready) return make_error(ready.error());
  LoopbackListener listener;
  const SOCKET s = new_socket();
  if (s == INVALID_SOCKET) return socket_error();
  // Each handle is stored in the listener as soon as it exists, so that it has an owner when a
  // later step returns early.
  listener.socket_ = static_cast<std::intptr_t>(s);
  // Without it another process could bind the same port with SO_REUSEADDR and take the traffic.
  const BOOL on = TRUE;
  if (setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on) != 0) {
    return socket_error();
  }
  const sockaddr_in address = loopback(port);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return socket_error();
  if (::listen(s, backlog) != 0) return socket_error();
  // The wait for a connection sleeps on an event, beside the stop signal. The event selection also
  // makes the socket non-blocking, so that a connection that goes away before accept() cannot hold
  // it up.
  const WSAEVENT accept_event = WSACreateEvent();
  if (accept_event == WSA_INVALID_EVENT) return socket_error();
  listener.accept_event_ = reinterpret_cast<std::intptr_t>(accept_event);
  // Manual reset and initially clear: a wait that sees the signal doesn't consume it.
  const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stop == nullptr) return make_error(system_error_text(GetLastError()));
  listener.stop_signal_ = reinterpret_cast<std::intptr_t>(stop);
  if (WSAEventSelect(s, accept_event, FD_ACCEPT) != 0) return socket_error();
  // With port 0 the system picks a free port at bind(), so the real number is read back from the
  // socket.
  sockaddr_in bound{};
  int length = sizeof bound;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return socket_error();
  listener.port_ = ntohs(bound.sin_port);
  return listener;
}

Result<LoopbackStream> LoopbackListener::accept(std::optional<std::chrono::milliseconds> timeout) {
  if (socket_ == LoopbackStream::kNone) return make_error("the listener is closed");
  const SOCKET s = as_socket(socket_);
  // A fixed deadline makes retries of the loop share one timeout instead of starting it anew.
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  for (;;) {
    DWORD ms = INFINITE;
    if (timeout) {
      // Rounding up keeps a remaining 0.4 ms as a 1 ms wait, not an early timeout. The clamp turns
      // a passed deadline into 0 and keeps a very long one below INFINITE, which would mean no
      // limit.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      ms = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INFINITE - 1));
    }
    // The stop signal first: when both are set, stopping wins.
    const WSAEVENT events[2] = {as_handle(stop_signal_), as_handle(accept_event_)};
    const DWORD woke = WSAWaitForMultipleEvents(2, events, FALSE, ms, FALSE);
    if (woke == WSA_WAIT_FAILED) return socket_error();
    if (woke == WSA_WAIT_EVENT_0) return make_error("stopped");
    if (woke == WSA_WAIT_TIMEOUT) return make_error("timed out");
    // accept() arms the event again while further connections wait.
    WSAResetEvent(as_handle(accept_event_));
    const SOCKET client = ::accept(s, nullptr, nullptr);
    if (client != INVALID_SOCKET) {
      LoopbackStream stream(static_cast<std::intptr_t>(client));
      SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
      // An accepted socket inherits the listener's event selection and with it the non-blocking
      // mode; both are dropped so that it blocks again.
      if (WSAEventSelect(client, nullptr, 0) != 0) return socket_error();
      // The event selection has to be gone by now, because Winsock refuses blocking mode while one
      // is active.
      u_long blocking = 0;
      if (ioctlsocket(client, FIONBIO, &blocking) != 0) return socket_error();
      return stream;
    }
    // The connection may have gone between the wake-up and the accept.
    const int error = WSAGetLastError();
    if (error != WSAECONNRESET && error != WSAEWOULDBLOCK) return socket_error();
  }
}

Result<LoopbackStream> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
  if (auto ready = winsock_ready(); !ready) return make_error(ready.error());
  const SOCKET s = new_socket();
  if (s == INVALID_SOCKET) return socket_error();
  LoopbackStream stream(static_cast<std::intptr_t>(s));
  // A blocking connect() couldn't be held to the timeout, so the socket is non-blocking until the
  // connection stands.
  u_long non_blocking = 1;
  if (ioctlsocket(s, FIONBIO, &non_blocking) != 0) return socket_error();
  const sockaddr_in address = loopback(port);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) return socket_error();
    const int ready = wait_for(s, true, timeout);
    if (ready == 0) return make_error("timed out");
    if (ready < 0) return socket_error();
    // The wait also reports ready when the connect failed; SO_ERROR tells the two outcomes apart.
    int error = 0;
    int length = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) return socket_error();
    if (error != 0) return make_error(system_error_text(static_cast<unsigned long>(error)));
  }
  non_blocking = 0;
  ioctlsocket(s, FIONBIO, &non_blocking);
  return stream;
}

}  // namespace tolvane::platform
