// The worker process on Windows: a child in a job object that limits its memory and CPU time and
// ends it with the job, with overlapped pipes on its standard input and output, and this process
// watching its CPU time and memory at every tick while a request waits (which holds the budget
// where the job's limits are not enforced, as under Wine).

#include <windows.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/log.h"
#include "platform/path_text.h"
#include "platform/worker_process.h"
#include "process_win32.h"
#include "system_error.h"
#include "worker_frames.h"

namespace tolvane::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kLogTarget = "tolvane::platform::worker_process";

// Memory the child may commit beyond what it holds once ready, in the job's limit. The polling
// holds the budget; the limit only stops what grows faster than the polling can see.
constexpr std::uint64_t kCommitMargin = 1ull << 30;

// The exit code this process gives a child it ends.
constexpr UINT kEndedExit = 1;

// How long ending a child may take before this process goes on without it.
constexpr DWORD kEndWaitMs = 10000;

constexpr DWORD kJobAlways = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;

std::chrono::nanoseconds ticks_to_ns(const FILETIME& t) {
  const std::uint64_t ticks = (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  return std::chrono::nanoseconds(ticks * 100);
}

struct CpuTimes {
  std::chrono::nanoseconds user{0};
  std::chrono::nanoseconds total{0};  // user and kernel
};

// Wine answers GetProcessTimes for another process with the caller's own times (it fills them in
// for the current process alone), though it gives another process's threads their real ones.
bool process_times_are_the_callers() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// The child's CPU times: its process's, or under Wine its first thread's, which answers the
// requests.
CpuTimes cpu_times(HANDLE process, HANDLE thread) {
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  const bool known = process_times_are_the_callers()
                         ? thread != nullptr && GetThreadTimes(thread, &created, &exited, &kernel, &user)
                         : GetProcessTimes(process, &created, &exited, &kernel, &user);
  if (!known) return {};
  return {ticks_to_ns(user), ticks_to_ns(user) + ticks_to_ns(kernel)};
}

// What the child holds: its committed private memory or its working set, whichever is more.
std::optional<std::uint64_t> held_memory(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    return std::nullopt;
  }
  return std::max<std::uint64_t>(counters.WorkingSetSize, counters.PrivateUsage);
}

bool set_job_limits(HANDLE job, DWORD flags, std::uint64_t user_time_ticks, std::uint64_t memory) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = flags;
  info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = static_cast<LONGLONG>(user_time_ticks);
  info.ProcessMemoryLimit = static_cast<SIZE_T>(memory);
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) != 0;
}

// What the waiting watches besides the reply: its deadline and, during a request (not while the
// program starts), the CPU time and memory budgets.
struct Watch {
  Clock::time_point deadline;
  std::optional<std::chrono::nanoseconds> cpu_start;
  bool memory = false;
};

}  // namespace

class WorkerProcess::Impl {
 public:
  Impl(Command command, WorkerBudget budget) : command_(std::move(command)), budget_(budget) {}
  ~Impl() {
    end_child();
    requests_.reset();
    replies_.reset();
  }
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
    const CpuTimes cpu_start = cpu_times(process_.get(), thread_.get());
    // The job's CPU limit counts the child's whole life: it is moved on at each request, as a
    // backstop for a child that spins while this process cannot watch it.
    const auto allowed = cpu_start.user + 2 * budget_.cpu_time + std::chrono::seconds(1);
    set_job_limits(job_.get(), kJobAlways | JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME,
                   static_cast<std::uint64_t>(allowed.count() / 100), commit_limit_);

    std::vector<std::uint8_t> frame(kFrameHeaderBytes + request.size());
    const auto header = frame_header(request.size());
    std::copy(header.begin(), header.end(), frame.begin());
    std::copy(request.begin(), request.end(), frame.begin() + kFrameHeaderBytes);
    FrameReader reply(budget_.max_reply_bytes);
    if (auto pumped = pump(frame, reply, Watch{Clock::now() + budget_.wall_time, cpu_start.total, true}); !pumped) {
      return pumped.error();
    }
    return reply.take();
  }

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
  // Ends the child and whatever it started. The handles stay open (the exit code is read from
  // them) until exchange() starts the next child, so none is used after it is closed.
  void end_child_locked() {
    if (job_) TerminateJobObject(job_.get(), kEndedExit);
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.get(), kEndedExit);
    }
    if (process_) WaitForSingleObject(process_.get(), kEndWaitMs);
  }

  bool ended() const { return !process_ || WaitForSingleObject(process_.get(), 0) != WAIT_TIMEOUT; }

  // A child is ready for a request when it runs and has sent nothing since its last reply.
  bool child_ready() {
    if (!requests_ || !replies_ || !requests_->open() || !replies_->open() || replies_->pending() || ended()) {
      return false;
    }
    DWORD available = 0;
    return PeekNamedPipe(replies_->handle(), nullptr, 0, nullptr, &available, nullptr) && available == 0;
  }

  Result<void, WorkerFailure> start() {
    requests_.reset();
    replies_.reset();
    {
      std::lock_guard lock(mutex_);
      process_.reset();
      job_.reset();
    }
    thread_.reset();

    auto to_child = make_pipe(false);
    auto from_child = make_pipe(true);
    auto errors = inherited(STD_ERROR_HANDLE);
    if (!to_child) return could_not_start(to_child.error());
    if (!from_child) return could_not_start(from_child.error());
    if (!errors) return could_not_start(errors.error());
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return could_not_start("no job object (" + last_system_error_text() + ")");
    if (!set_job_limits(job.get(), kJobAlways, 0, 0)) {
      return could_not_start("the job object took no limits (" + last_system_error_text() + ")");
    }
    Stream in{std::move(to_child->child), {}};
    Stream out{std::move(from_child->child), {}};
    Stream err{std::move(*errors), {}};
    Stream* streams[3] = {&in, &out, &err};
    // Suspended until it is in the job, so that nothing it does escapes the job's limits.
    auto started = start_child(command_, streams, CREATE_SUSPENDED);
    if (!started) return could_not_start(started.error());
    if (!AssignProcessToJobObject(job.get(), started->process.get())) {
      const std::string why = last_system_error_text();
      TerminateProcess(started->process.get(), kEndedExit);
      return could_not_start("it couldn't join a job object (" + why + ")");
    }
    {
      std::lock_guard lock(mutex_);
      process_ = std::move(started->process);
      job_ = std::move(job);
    }
    thread_ = std::move(started->thread);
    ResumeThread(thread_.get());
    requests_ = std::make_unique<PipeIo>(std::move(to_child->ours), false);
    replies_ = std::make_unique<PipeIo>(std::move(from_child->ours), true);

    FrameReader hello(kWorkerHello.size());
    auto greeted = pump({}, hello, Watch{Clock::now() + budget_.wall_time, std::nullopt, false});
    if (!greeted || !is_worker_hello(hello)) {
      end_child();
      return could_not_start(greeted
                                 ? "it didn't greet as a worker"
                                 : "it didn't get ready (" + std::string(worker_failure_text(greeted.error())) + ")");
    }
    // Counted from what the program holds once loaded.
    commit_limit_ = held_memory(process_.get()).value_or(0) + 2 * budget_.memory_bytes + kCommitMargin;
    return {};
  }

  WorkerFailure could_not_start(const std::string& why) {
    log(LogLevel::Warn, kLogTarget, "couldn't start the worker " + path_text(command_.program) + ": " + why);
    return WorkerFailure::CouldNotStart;
  }

  // Sends `out` and gathers one frame into `reader`, while the child stays within `watch`.
  Result<void, WorkerFailure> pump(std::span<const std::uint8_t> out, FrameReader& reader, const Watch& watch) {
    std::size_t sent = 0;
    auto write_next = [&] {
      if (sent == out.size() || requests_->pending()) return;
      const std::size_t chunk = std::min<std::size_t>(out.size() - sent, kPipeBuffer);
      requests_->begin(reinterpret_cast<const char*>(out.data() + sent), static_cast<DWORD>(chunk));
    };
    write_next();
    if (!replies_->pending()) replies_->begin();
    auto next_look = Clock::now();
    for (;;) {
      std::array<HANDLE, 3> waits{};
      DWORD count = 0;
      if (replies_->pending()) waits[count++] = replies_->event();
      if (requests_->pending()) waits[count++] = requests_->event();
      if (!ended()) waits[count++] = process_.get();
      if (count > 0) {
        WaitForMultipleObjects(count, waits.data(), FALSE, static_cast<DWORD>(kWorkerTick.count()));
      } else {
        Sleep(static_cast<DWORD>(kWorkerTick.count()));
      }

      if (requests_->pending() && WaitForSingleObject(requests_->event(), 0) == WAIT_OBJECT_0) {
        const auto moved = requests_->finish();
        if (moved && !requests_->pending()) {
          sent += *moved;
          write_next();
        }
      }
      if (sent < out.size() && !requests_->open()) return child_ended(reader, watch);  // it closed its input
      if (replies_->pending() && WaitForSingleObject(replies_->event(), 0) == WAIT_OBJECT_0) {
        const auto moved = replies_->finish();
        if (moved && !replies_->pending()) {
          reader.add(std::span(reinterpret_cast<const std::uint8_t*>(replies_->data()), *moved));
          if (reader.state() == FrameReader::State::Partial) replies_->begin();
        }
      }
      switch (reader.state()) {
        case FrameReader::State::Partial:
          if (!replies_->open()) return child_ended(reader, watch);
          break;
        case FrameReader::State::Complete:
          if (sent == out.size()) return {};
          [[fallthrough]];  // a reply to a request it has not read: out of step
        case FrameReader::State::TooLong:
        case FrameReader::State::Trailing:
          end_child();
          return failure(WorkerFailure::BadReply);
      }
      // Its output closes when it ends, unless something it started holds the pipe: that goes
      // with the job.
      if (ended()) {
        std::lock_guard lock(mutex_);
        if (job_) TerminateJobObject(job_.get(), kEndedExit);
      }

      const auto now = Clock::now();
      if (now >= next_look) {
        next_look = now + kWorkerTick;
        std::lock_guard lock(mutex_);
        if (stops_ != stops_at_request_) {
          end_child_locked();
          return WorkerFailure::Ended;
        }
        if (watch.cpu_start && cpu_times(process_.get(), thread_.get()).total - *watch.cpu_start > budget_.cpu_time) {
          end_child_locked();
          return WorkerFailure::OverCpuTime;
        }
        if (watch.memory) {
          const auto held = held_memory(process_.get());
          if (held && *held > budget_.memory_bytes) {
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

  // The child has ended, or closed a pipe: ends it and names why its request failed.
  WorkerFailure child_ended(const FrameReader& reader, const Watch& watch) {
    end_child();
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    if (code == static_cast<DWORD>(kWorkerOutOfMemoryExit)) return failure(WorkerFailure::OverMemory);
    // Ended by the job's CPU limit.
    if (watch.cpu_start && cpu_times(process_.get(), thread_.get()).total - *watch.cpu_start > budget_.cpu_time) {
      return failure(WorkerFailure::OverCpuTime);
    }
    return failure(reader.started() ? WorkerFailure::BadReply : WorkerFailure::Ended);
  }

  // A request that stop() cut short fails with Ended, whatever the child did meanwhile.
  WorkerFailure failure(WorkerFailure failure) {
    std::lock_guard lock(mutex_);
    return stops_ != stops_at_request_ ? WorkerFailure::Ended : failure;
  }

  const Command command_;
  const WorkerBudget budget_;

  std::mutex mutex_;
  // Replaced under the lock by exchange(), which alone also reads them without it.
  Handle process_;
  Handle job_;
  std::uint64_t stops_ = 0;  // calls of stop()

  // Only exchange() uses these.
  Handle thread_;
  std::unique_ptr<PipeIo> requests_;
  std::unique_ptr<PipeIo> replies_;
  std::uint64_t commit_limit_ = 0;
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
  _setmode(_fileno(stdin), _O_BINARY);
  // Replies go to a copy of the standard output, which no program started from here inherits;
  // the standard output itself becomes a copy of standard error.
  const int replies = _dup(_fileno(stdout));
  if (replies < 0) return std::nullopt;
  SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(replies)), HANDLE_FLAG_INHERIT, 0);
  _setmode(replies, _O_BINARY);
  std::fflush(stdout);
  if (_dup2(_fileno(stderr), _fileno(stdout)) != 0) std::freopen("NUL", "wb", stdout);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  std::FILE* out = _fdopen(replies, "wb");
  if (out == nullptr) {
    _close(replies);
    return std::nullopt;
  }
  return WorkerStreams{stdin, out};
}

}  // namespace tolvane::platform
