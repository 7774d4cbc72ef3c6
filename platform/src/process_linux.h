#pragma once
// How the Linux files start children: descriptors that close themselves, pipes kept above the
// standard streams, posix_spawn without a shell, and writes to a child that cannot raise SIGPIPE.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <utility>

#include "base/result.h"
#include "platform/process.h"

namespace tolvane::platform {

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct PipePair {
  Fd read;
  Fd write;
};

// A pipe whose ends close on exec and lie above the standard descriptors.
Result<PipePair> make_pipe();

// The null device, opened for reading and writing.
Result<Fd> open_null();

// What the child gets as one standard stream, and our end of it when it is a pipe.
struct Stream {
  Fd child;  // invalid: inherit ours
  Fd ours;
};

// Starts the child with `streams` as its standard input, output and error (closing their child
// ends here once it runs); every other descriptor is closed in the child. With
// `own_process_group` the child leads a new process group, so that one signal reaches whatever
// it starts as well.
Result<pid_t> start_child(const Command& command, Stream* streams[3], bool own_process_group = false);

// Blocks SIGPIPE in this thread while it writes to a child's input, so that a child that closes
// its input early gives EPIPE instead of ending this process; a SIGPIPE raised meanwhile is taken.
class SigpipeGuard {
 public:
  SigpipeGuard();
  ~SigpipeGuard();
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

}  // namespace tolvane::platform
