// The worker process on Linux: a child in its own process group with pipes on its standard input
// and output, an address-space limit from the system as a backstop, and this process watching
// its CPU clock and resident memory at every tick while a request waits.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>

#include "platform/log.h"
#include "platform/path_text.h"
#include "platform/worker_process.h"
#include "process_linux.h"
#include "worker_frames.h"

namespace tolvane::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kLogTarget = "tolvane::platform::worker_process";

// The address space the child may reserve beyond what it maps once ready. Allocators and thread
// stacks reserve far more than they hold, so the limit stands well above the memory budget, which
// the polling holds; the limit only stops what grows faster than the polling can see.
constexpr std::uint64_t kAddressSpaceMargin = 1ull << 30;

// AddressSanitizer and ThreadSanitizer reserve terabytes of shadow memory at start: no
// address-space limit can leave them room and still mean anything.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kReservesShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kReservesShadowMemory = true;
#else
constexpr bool kReservesShadowMemory = false;
#endif
#else
constexpr bool kReservesShadowMemory = false;
#endif

void set_nonblocking(const Fd& fd) { fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK); }

// Sets a limit of the running child; a failure leaves the polling to hold the budget alone.
void set_limit(pid_t pid, __rlimit_resource resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  prlimit(pid, resource, &limit, nullptr);
}

// One field of /proc/<pid>/statm (0: the address space, 1: what is resident), in bytes.
std::optional<std::uint64_t> statm_bytes(pid_t pid, int field) {
  const std::string path = "/proc/" + std::to_string(pid) + "/statm";
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  char text[256];
  const ssize_t n = ::read(fd.get(), text, sizeof text - 1);
  if (n <= 0) return std::nullopt;
  const char* p = text;
  const char* end = text + n;
  std::uint64_t pages = 0;
  for (int i = 0; i <= field; ++i) {
    while (p < end && *p == ' ') ++p;
    const auto [next, error] = std::from_chars(p, end, pages);
    if (error != std::errc()) return std::nullopt;
    p = next;
  }
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::chrono::nanoseconds ns(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// What the waiting watches besides the reply: its deadline and, during a request (not while the
// program starts), the CPU time and memory budgets.
struct Watch {
  Clock::time_point deadline;
  std::optional<std::chrono::nanoseconds> cpu_start;
  bool memory = false;
};

enum class Read { Open, Closed };

}  // namespace

class WorkerProcess::Impl {
 public:
  Impl(Command command, WorkerBudget budget) : command_(std::move(command)), budget_(budget) {
    rlimit own{};
    if (getrlimit(RLIMIT_CPU, &own) == 0) cpu_hard_limit_ = own.rlim_max;
  }
  ~Impl() { end_child(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Result<std::vector<std::uint8_t>, WorkerFailure> exchange(std::span<const std::uint8_t> request) {
    {
      std::lock_guard lock(mutex_);
      stops_at_request_ = stops_;
    }
    if (!child_ready()) {
      end_child();
      if (auto started = start(); !started) return failure(started.error());
    }
    const std::chrono::nanoseconds cpu_start = cpu_time().value_or(std::chrono::nanoseconds{0});
    // The system's CPU limit counts the child's whole life: it is moved on at each request, as
    // a backstop for a child that spins after this process has gone.
    const auto allowed =
        std::chrono::ceil<std::chrono::seconds>(cpu_start + 2 * budget_.cpu_time) + std::chrono::seconds(1);
    set_limit(child_, RLIMIT_CPU, std::min(static_cast<rlim_t>(allowed.count()), cpu_hard_limit_), cpu_hard_limit_);

    std::vector<std::uint8_t> frame(kFrameHeaderBytes + request.size());
    const auto header = frame_header(request.size());
    std::copy(header.begin(), header.end(), frame.begin());
    std::copy(request.begin(), request.end(), frame.begin() + kFrameHeaderBytes);
    FrameReader reply(budget_.max_reply_bytes);
    if (auto pumped = pump(frame, reply, Watch{Clock::now() + budget_.wall_time, cpu_start, true}); !pumped) {
      return pumped.error();
    }
    return reply.take();
  }

  // Kills the child with whatever it started and collects it. Any thread may call it: the process
  // id is used only under the lock and only until it is collected, so no other process is hit.
  void end_child() {
    std::lock_guard lock(mutex_);
    end_child_locked();
  }

  void stop() {
    std::lock_guard lock(mutex_);
    ++stops_;
    end_child_locked();
  }

 private:
  void end_child_locked() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);  // also when it left its group
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    wait_status_ = status;
    pid_ = -1;
  }

  // Collects the child if it has ended; true if it has (or was already collected).
  bool collect_if_ended_locked() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r = 0;
    while ((r = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return false;
    wait_status_ = r == pid_ ? status : 0;  // else another part of the program collected it
    pid_ = -1;
    return true;
  }

  // A child is ready for a request when it runs and has sent nothing since its last reply.
  bool child_ready() {
    if (!requests_ || !replies_) return false;
    {
      std::lock_guard lock(mutex_);
      if (pid_ != child_ || collect_if_ended_locked()) return false;
    }
    pollfd out_of_step{replies_.get(), POLLIN, 0};
    return poll(&out_of_step, 1, 0) == 0;
  }

  Result<void, WorkerFailure> start() {
    requests_.reset();
    replies_.reset();
    auto to_child = make_pipe();
    auto from_child = make_pipe();
    if (!to_child || !from_child) {
      return could_not_start(to_child ? from_child.error() : to_child.error());
    }
    Stream in{std::move(to_child->read), {}};
    Stream out{std::move(from_child->write), {}};
    Stream err;  // ours
    Stream* streams[3] = {&in, &out, &err};
    auto pid = start_child(command_, streams, true);
    if (!pid) return could_not_start(pid.error());
    {
      std::lock_guard lock(mutex_);
      pid_ = child_ = *pid;
    }
    requests_ = std::move(to_child->write);
    replies_ = std::move(from_child->read);
    set_nonblocking(requests_);
    set_nonblocking(replies_);
    set_limit(child_, RLIMIT_CORE, 0, 0);
    has_cpu_clock_ = clock_getcpuclockid(child_, &cpu_clock_) == 0;

    FrameReader hello(kWorkerHello.size());
    auto greeted = pump({}, hello, Watch{Clock::now() + budget_.wall_time, std::nullopt, false});
    if (!greeted || !is_worker_hello(hello)) {
      end_child();
      return could_not_start(greeted
                                 ? "it didn't greet as a worker"
                                 : "it didn't get ready (" + std::string(worker_failure_text(greeted.error())) + ")");
    }
    if (!kReservesShadowMemory) {
      // Counted from what the program maps once loaded, which for a program linking the window's
      // libraries is far from nothing.
      if (auto mapped = statm_bytes(child_, 0)) {
        const rlim_t limit = *mapped + 2 * budget_.memory_bytes + kAddressSpaceMargin;
        set_limit(child_, RLIMIT_AS, limit, limit);
      }
    }
    return {};
  }

  WorkerFailure could_not_start(const std::string& why) {
    log(LogLevel::Warn, kLogTarget, "couldn't start the worker " + path_text(command_.program) + ": " + why);
    return WorkerFailure::CouldNotStart;
  }

  std::optional<std::chrono::nanoseconds> cpu_time() {
    std::lock_guard lock(mutex_);
    return cpu_time_locked();
  }

  std::optional<std::chrono::nanoseconds> cpu_time_locked() {
    timespec t{};
    if (pid_ != child_ || !has_cpu_clock_ || clock_gettime(cpu_clock_, &t) != 0) return std::nullopt;
    return ns(t);
  }

  // Sends `out` and gathers one frame into `reader`, while the child stays within `watch`.
  Result<void, WorkerFailure> pump(std::span<const std::uint8_t> out, FrameReader& reader, const Watch& watch) {
    std::size_t sent = 0;
    auto next_look = Clock::now();
    for (;;) {
      const bool writing = sent < out.size();
      pollfd fds[2] = {{replies_.get(), POLLIN, 0}, {requests_.get(), POLLOUT, 0}};
      const int ready = poll(fds, writing ? 2 : 1, static_cast<int>(kWorkerTick.count()));
      if (ready < 0 && errno != EINTR) return ended(reader);
      if (writing && fds[1].revents != 0) {
        SigpipeGuard no_sigpipe;
        const ssize_t n = ::write(requests_.get(), out.data() + sent, out.size() - sent);
        if (n > 0) {
          sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          read_reply(reader);
          return ended(reader);  // it closed its input: it has ended or is ending
        }
      }
      if (fds[0].revents != 0 && read_reply(reader) == Read::Closed) {
        if (reader.state() == FrameReader::State::Partial) return ended(reader);
      }
      switch (reader.state()) {
        case FrameReader::State::Partial:
          break;
        case FrameReader::State::Complete:
          if (sent == out.size()) return {};
          [[fallthrough]];  // a reply to a request it has not read: out of step
        case FrameReader::State::TooLong:
        case FrameReader::State::Trailing:
          end_child();
          return failure(WorkerFailure::BadReply);
      }

      const auto now = Clock::now();
      if (now >= next_look) {
        next_look = now + kWorkerTick;
        std::unique_lock lock(mutex_);
        if (stops_ != stops_at_request_ || pid_ != child_) {  // stopped from another thread
          end_child_locked();
          return WorkerFailure::Ended;
        }
        if (collect_if_ended_locked()) {
          lock.unlock();
          read_reply(reader);
          if (reader.state() == FrameReader::State::Complete && sent == out.size()) return {};
          return ended(reader);
        }
        if (watch.cpu_start) {
          const auto used = cpu_time_locked();
          if (used && *used - *watch.cpu_start > budget_.cpu_time) {
            end_child_locked();
            return WorkerFailure::OverCpuTime;
          }
        }
        if (watch.memory) {
          const auto resident = statm_bytes(child_, 1);
          if (resident && *resident > budget_.memory_bytes) {
            end_child_locked();
            return WorkerFailure::OverMemory;
          }
        }
      }
      if (now >= watch.deadline) {
        end_child();
        return failure(WorkerFailure::OverWallTime);
      }
    }
  }

  // Reads what the child has sent so far, and tells whether its output has closed. Bytes beyond a
  // whole frame are looked for too: they mean the child is out of step.
  Read read_reply(FrameReader& reader) {
    for (;;) {
      std::span<std::uint8_t> room = reader.space();
      std::uint8_t past_end = 0;
      if (room.empty()) {
        if (reader.state() != FrameReader::State::Complete) return Read::Open;
        room = std::span(&past_end, 1);
      }
      const ssize_t n = ::read(replies_.get(), room.data(), room.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return Read::Open;
      if (n <= 0) return Read::Closed;
      if (room.data() == &past_end) {
        reader.add(room);  // makes it Trailing
        return Read::Open;
      }
      reader.commit(static_cast<std::size_t>(n));
    }
  }

  // The child has ended, or closed its output: collects it and names why its request failed.
  WorkerFailure ended(const FrameReader& reader) {
    end_child();
    int status = 0;
    {
      std::lock_guard lock(mutex_);
      status = wait_status_;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kWorkerOutOfMemoryExit) return failure(WorkerFailure::OverMemory);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return failure(WorkerFailure::OverCpuTime);
    return failure(reader.started() ? WorkerFailure::BadReply : WorkerFailure::Ended);
  }

  // A request that stop() cut short fails with Ended, whatever the child did meanwhile.
  WorkerFailure failure(WorkerFailure failure) {
    std::lock_guard lock(mutex_);
    return stops_ != stops_at_request_ ? WorkerFailure::Ended : failure;
  }

  const Command command_;
  const WorkerBudget budget_;
  rlim_t cpu_hard_limit_ = RLIM_INFINITY;

  std::mutex mutex_;
  pid_t pid_ = -1;           // the child until it is collected, then -1
  int wait_status_ = 0;      // how the last collected child ended
  std::uint64_t stops_ = 0;  // calls of stop()

  // Only exchange() uses these.
  pid_t child_ = -1;  // the child it started, collected or not
  Fd requests_;
  Fd replies_;
  clockid_t cpu_clock_{};
  bool has_cpu_clock_ = false;
  std::uint64_t stops_at_request_ = 0;
};

WorkerProcess::WorkerProcess(Command command, WorkerBudget budget)
    : impl_(std::make_unique<Impl>(std::move(command), budget)) {}

WorkerProcess::~WorkerProcess() = default;

Result<std::vector<std::uint8_t>, WorkerFailure> WorkerProcess::exchange(std::span<const std::uint8_t> request) {
  return impl_->exchange(request);
}

void WorkerProcess::stop() { impl_->stop(); }

std::optional<WorkerStreams> open_worker_streams() {
  // Replies go to a copy of the standard output; the standard output itself becomes a copy of
  // standard error.
  const int replies = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (replies < 0) return std::nullopt;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  std::FILE* out = fdopen(replies, "wb");
  if (out == nullptr) {
    ::close(replies);
    return std::nullopt;
  }
  return WorkerStreams{stdin, out};
}

}  // namespace tolvane::platform
