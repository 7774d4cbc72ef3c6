#pragma once
// How the Win32 files start children: handles that close themselves, pipes whose end on this side
// can be read and written with a time limit, and CreateProcessW without a shell or a console
// window, passing the child only its three standard handles.

#include <windows.h>

#include <array>
#include <optional>
#include <utility>

#include "base/result.h"
#include "platform/process.h"

namespace tolvane::platform {

inline constexpr DWORD kPipeBuffer = 65536;

// A handle that closes itself.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset() {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// A pipe to or from the child. Anonymous pipes cannot be read with a time limit, so our end is
// the overlapped server end of a uniquely named pipe and the child's end an ordinary handle.
struct PipePair {
  Handle ours;   // overlapped, not inheritable
  Handle child;  // inheritable
};

// A pipe whose other end the child reads (child_writes false) or writes.
Result<PipePair> make_pipe(bool child_writes);

// The null device as an inheritable handle.
Result<Handle> open_null();

// This process's own standard stream as an inheritable handle, or the null device without one.
Result<Handle> inherited(DWORD which);

// What the child gets as one standard stream, and our end of it when it is a pipe.
struct Stream {
  Handle child;
  Handle ours;
};

// The child once it runs; `thread` is its first thread, kept only when it was started suspended.
struct Started {
  Handle process;
  Handle thread;
};

// Starts the child with `streams` as its standard handles (closing their child ends here once it
// runs). `extra_flags` are added to CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT.
Result<Started> start_child(const Command& command, Stream* streams[3], DWORD extra_flags = 0);

// One overlapped read or write on our end of a pipe. Not movable: the system holds the address
// of `io` while an operation is pending.
class PipeIo {
 public:
  PipeIo(Handle pipe, bool reading)
      : pipe_(std::move(pipe)), reading_(reading), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~PipeIo() { close(); }
  PipeIo(const PipeIo&) = delete;
  PipeIo& operator=(const PipeIo&) = delete;

  bool open() const { return static_cast<bool>(pipe_); }
  bool pending() const { return pending_; }
  HANDLE event() const { return event_.get(); }
  HANDLE handle() const { return pipe_.get(); }

  // Starts the next operation; `data`/`size` are what to write (ignored when reading).
  void begin(const char* data = nullptr, DWORD size = 0) {
    if (!pipe_ || pending_) return;
    if (!event_) {
      close();
      return;
    }
    ResetEvent(event_.get());
    io_ = OVERLAPPED{};
    io_.hEvent = event_.get();
    const BOOL ok = reading_ ? ReadFile(pipe_.get(), buffer_.data(), kPipeBuffer, nullptr, &io_)
                             : WriteFile(pipe_.get(), data, size, nullptr, &io_);
    if (ok || GetLastError() == ERROR_IO_PENDING) {
      pending_ = true;  // a finished operation signals the event as well
    } else {
      close();  // broken pipe: the other side is gone
    }
  }

  // Takes the result of the pending operation once its event is signalled: the bytes moved, or
  // nothing when the pipe closed.
  std::optional<DWORD> finish() {
    DWORD moved = 0;
    if (GetOverlappedResult(pipe_.get(), &io_, &moved, FALSE)) {
      pending_ = false;
      return moved;
    }
    if (GetLastError() == ERROR_IO_INCOMPLETE) return DWORD{0};
    pending_ = false;
    close();
    return std::nullopt;
  }

  const char* data() const { return buffer_.data(); }

  void close() {
    if (pending_) {
      CancelIoEx(pipe_.get(), &io_);
      DWORD ignored = 0;
      GetOverlappedResult(pipe_.get(), &io_, &ignored, TRUE);
      pending_ = false;
    }
    pipe_.reset();
  }

 private:
  Handle pipe_;
  bool reading_;
  Handle event_;
  OVERLAPPED io_{};
  bool pending_ = false;
  std::array<char, kPipeBuffer> buffer_{};
};

}  // namespace tolvane::platform
