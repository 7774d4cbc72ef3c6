/*
 * Starts a command through posix_spawn and either collects its outcome or lets it run on alone.
 * run_process builds one Stream per standard stream, hands them to start_child, then loops: it
 * checks for the exit, polls the pipes and the process descriptor, and moves the bytes that are
 * ready. One thread serves all pipes, so no step there may block on one of them. start_child
 * closes the child's ends here, so that end of file on an output pipe means no process holds its
 * write end any more. start_detached_process uses the null device and leaves the reaping to a
 * thread.
 */
#include "process_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/process.h"
#include "platform/thread.h"
#include "process_checks.h"
#include "system_error.h"

extern char** environ;

namespace tolvane::platform {
namespace {

using Clock = std::chrono::steady_clock;
// A grandchild can inherit the output pipes and hold them open after the child has ended; this
// bounds how long run_process goes on reading.
constexpr auto kDrainAfterExit = std::chrono::seconds(2);

// Keeps new descriptors above the standard ones: when this process runs with a standard stream
// closed, a pipe could otherwise land on 0, 1 or 2 and be lost in the child's dup2.
Result<Fd> above_standard(int fd) {
  if (fd < 0) return make_error(last_system_error_text());
  if (fd > 2) return Fd(fd);
  // Picks the lowest free descriptor from 3 up, so a pipe end that came back as 1 ends up at 3 or
  // higher. The old one is closed whether or not this worked.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  // close may overwrite errno, so the reason is kept first.
  const int saved = errno;
  ::close(fd);
  if (moved < 0) return make_error(system_error_text(static_cast<unsigned long>(saved)));
  return Fd(moved);
}

std::vector<std::string> child_environment(const std::vector<EnvironmentChange>& changes) {
  std::vector<std::string> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
  for (const auto& change : changes) {
    // The "=" belongs to the prefix: a change to PATH drops "PATH=/bin" but leaves "PATHS=x". A
    // change without a value stops after the removal, which unsets the variable.
    const std::string prefix = change.name + "=";
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (change.value) entries.push_back(prefix + *change.value);
  }
  return entries;
}

// The result points into `texts`, which must neither change nor be destroyed while it is in use.
// The null at the end is how argv and envp mark their length.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Ties the release of both spawn objects to scope, so that an early return from start_child frees
// them too. A copy would destroy them twice.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

Result<PipePair> make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return make_error(last_system_error_text());
  // Both ends get an owner before either is checked, so that a failure with one still closes the
  // other.
  auto r = above_standard(fds[0]);
  auto w = above_standard(fds[1]);
  if (!r) return make_error(r.error());
  if (!w) return make_error(w.error());
  return PipePair{std::move(*r), std::move(*w)};
}

Result<Fd> open_null() { return above_standard(::open("/dev/null", O_RDWR | O_CLOEXEC)); }

Result<pid_t> start_child(const Command& command, Stream* streams[3], bool own_process_group) {
  if (auto ok = check_command(command); !ok) return make_error(ok.error());
  // Both lists of texts are completed before pointers() takes addresses into them, since a later
  // push_back could move the strings.
  std::vector<std::string> argv_texts{command.program.string()};
  for (const auto& arg : command.args) argv_texts.push_back(arg.text);
  std::vector<std::string> env_texts = child_environment(command.environment);
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);

  SpawnSetup setup;
  for (int i = 0; i < 3; ++i) {
    // The child performs these actions in the order added. dup2 leaves its copy without
    // close-on-exec, so 0, 1 and 2 survive exec, while the originals, which lie above 2, are
    // closed by the closefrom that follows.
    if (streams[i]->child) posix_spawn_file_actions_adddup2(&setup.actions_, streams[i]->child.get(), i);
  }
  posix_spawn_file_actions_addclosefrom_np(&setup.actions_, 3);
  if (command.working_folder) {
    // This happens before exec, so a relative program such as "bin/tool" is looked up from the
    // working folder.
    posix_spawn_file_actions_addchdir_np(&setup.actions_, command.working_folder->c_str());
  }
  // The child starts with no blocked signals and default handlers, whatever this process set.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attr_, &none);
  // An ignored signal would stay ignored across exec, so each one is set back explicitly.
  posix_spawnattr_setsigdefault(&setup.attr_, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (own_process_group) {
    // Group 0 stands for a new group whose ID is the child's own process ID.
    posix_spawnattr_setpgroup(&setup.attr_, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&setup.attr_, flags);

  pid_t pid = -1;
  // A bare name such as "tool" is searched for along PATH; one with a slash, such as "./tool", is
  // taken as a path.
  const bool search = command.program.string().find('/') == std::string::npos;
  const int rc =
      search ? posix_spawnp(&pid, argv_texts[0].c_str(), &setup.actions_, &setup.attr_, argv.data(), envp.data())
             : posix_spawn(&pid, argv_texts[0].c_str(), &setup.actions_, &setup.attr_, argv.data(), envp.data());
  // posix_spawn returns the error number itself, so errno isn't consulted here.
  if (rc != 0) return make_error(system_error_text(static_cast<unsigned long>(rc)));
  // A write end kept here would hold off end of file on the output pipes, and a read end would
  // keep a child's early close of its input from showing as EPIPE.
  for (int i = 0; i < 3; ++i) streams[i]->child.reset();
  return pid;
}

SigpipeGuard::SigpipeGuard() {
  sigemptyset(&pipe_);
  sigaddset(&pipe_, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was already waiting belongs to someone else, so the destructor then leaves it
  // pending.
  was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
}

SigpipeGuard::~SigpipeGuard() {
  if (!was_pending_) {
    const timespec zero{0, 0};
    // The zero timeout takes what is pending without waiting. This has to come before the old mask
    // is restored, because unblocking a pending SIGPIPE would deliver it.
    while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

namespace {

// In a mode other than these two, both ends stay invalid and the child inherits this process's
// stream.
Result<Stream> output_stream(OutputMode mode) {
  Stream s;
  if (mode == OutputMode::Null) {
    auto null = open_null();
    if (!null) return make_error(null.error());
    s.child = std::move(*null);
  } else if (mode == OutputMode::Capture) {
    auto pipe = make_pipe();
    if (!pipe) return make_error(pipe.error());
    s.child = std::move(pipe->write);
    s.ours = std::move(pipe->read);
  }
  return s;
}

Result<Stream> input_stream(InputMode mode) {
  Stream s;
  if (mode == InputMode::Null) {
    auto null = open_null();
    if (!null) return make_error(null.error());
    s.child = std::move(*null);
  } else if (mode == InputMode::Data) {
    auto pipe = make_pipe();
    if (!pipe) return make_error(pipe.error());
    s.child = std::move(pipe->read);
    s.ours = std::move(pipe->write);
    // Only our end becomes non-blocking; the child's end has its own status flags. A blocking
    // write to a full pipe would stall the loop while the child may itself be waiting for its
    // output to be read.
    fcntl(s.ours.get(), F_SETFL, fcntl(s.ours.get(), F_GETFL) | O_NONBLOCK);
  }
  return s;
}

// A child killed by SIGKILL gives Signaled with 9. A normal exit keeps only the low 8 bits, so
// exit(256) gives Exited with 0.
ExitStatus exit_status(int wait_status) {
  if (WIFSIGNALED(wait_status)) return {ExitStatus::Kind::Signaled, static_cast<std::uint32_t>(WTERMSIG(wait_status))};
  return {ExitStatus::Kind::Exited, static_cast<std::uint32_t>(WEXITSTATUS(wait_status))};
}

struct Sink {
  Fd* fd;
  std::string* text;
};

// Reads what is there; false at end of file or on a read error.
bool drain(Fd& fd, std::string& text, std::size_t limit) {
  char buffer[65536];
  // One read per wake-up: this descriptor blocks, so a second read could hang once the pipe is
  // empty.
  const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    fd.reset();
    return false;
  }
  // Bytes over the limit are still read, then dropped, so that the child doesn't stall on a full
  // pipe. With a limit of 100 and 90 bytes held, a read of 50 adds 10.
  const std::size_t room = limit > text.size() ? limit - text.size() : 0;
  text.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  return true;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  // On failure this gives -1, which leaves the Fd invalid and makes run_process look for the exit
  // at short intervals.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

Result<ProcessOutcome> run_process(const Command& command, std::optional<std::chrono::milliseconds> timeout,
                                   std::size_t capture_limit) {
  auto in = input_stream(command.input);
  auto out = output_stream(command.output);
  auto err = output_stream(command.error_output);
  if (!in) return make_error(in.error());
  if (!out) return make_error(out.error());
  if (!err) return make_error(err.error());
  Stream* streams[3] = {&*in, &*out, &*err};
  auto pid = start_child(command, streams);
  if (!pid) return make_error(pid.error());

  SigpipeGuard sigpipe;
  ProcessOutcome outcome;
  const auto started = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = started + *timeout;
  std::optional<Clock::time_point> drain_until;
  Fd pidfd(open_pidfd(*pid));
  Fd& input = in->ours;
  std::size_t written = 0;
  if (input && command.input_data.empty()) input.reset();
  bool exited = false;

  for (;;) {
    if (!exited) {
      int wait_status = 0;
      const pid_t r = waitpid(*pid, &wait_status, WNOHANG);
      if (r == *pid) {
        exited = true;
        outcome.status = exit_status(wait_status);
        drain_until = Clock::now() + kDrainAfterExit;
        // The descriptor of an ended child stays readable and would make poll return at once on
        // each round.
        pidfd.reset();
        input.reset();
      } else if (r < 0 && errno != EINTR) {
        const std::string why = last_system_error_text();
        kill(*pid, SIGKILL);
        return make_error("couldn't wait for it (" + why + ")");
      }
    }
    if (exited && !out->ours && !err->ours) break;
    const auto now = Clock::now();
    // The deadline counts only while the child runs. With a timeout of 5 s and an exit at 4.9 s,
    // output is still taken until about 6.9 s and timed_out stays false.
    if (!exited && deadline && now >= *deadline) {
      // The process ID can't be reused before the child is reaped, so this reaches the right
      // process even if it has just ended; the wait below then collects it.
      kill(*pid, SIGKILL);
      int wait_status = 0;
      while (waitpid(*pid, &wait_status, 0) < 0 && errno == EINTR) {
      }
      outcome.status = exit_status(wait_status);
      outcome.timed_out = true;
      break;
    }
    if (exited && now >= *drain_until) break;

    pollfd fds[4];
    nfds_t count = 0;
    auto add = [&](const Fd& fd, short events) {
      if (fd) fds[count++] = pollfd{fd.get(), events, 0};
    };
    add(out->ours, POLLIN);
    add(err->ours, POLLIN);
    add(input, POLLOUT);
    add(pidfd, POLLIN);
    // Without a process descriptor the child's end is noticed by looking every 15 ms.
    auto wait = std::chrono::milliseconds(pidfd || exited ? 1000 : 15);
    const auto limit = exited ? *drain_until : deadline.value_or(Clock::time_point::max());
    if (limit != Clock::time_point::max()) {
      // duration_cast rounds down, so 1 ms is added: with 0.4 ms left, poll sleeps for 1 ms
      // instead of spinning with 0.
      wait = std::min(
          wait, std::chrono::duration_cast<std::chrono::milliseconds>(limit - now) + std::chrono::milliseconds(1));
    }
    const int ready = poll(fds, count, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) {
      const std::string why = last_system_error_text();
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
      return make_error("couldn't wait for it (" + why + ")");
    }
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      // poll reports a hang-up or error without being asked, so a closed output pipe gets here too
      // and drain finds its end of file.
      if (fds[i].revents == 0) continue;
      if (out->ours && fds[i].fd == out->ours.get()) {
        drain(out->ours, outcome.output, capture_limit);
      } else if (err->ours && fds[i].fd == err->ours.get()) {
        drain(err->ours, outcome.error_output, capture_limit);
      } else if (input && fds[i].fd == input.get()) {
        const ssize_t n =
            ::write(input.get(), command.input_data.data() + written, command.input_data.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A child that stops reading gets no more; its output is still taken.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == command.input_data.size()) input.reset();
      }
    }
  }
  return outcome;
}

Result<void> start_detached_process(const Command& command) {
  Stream in;
  Stream out;
  Stream err;
  for (Stream* s : {&in, &out, &err}) {
    auto null = open_null();
    if (!null) return make_error(null.error());
    s->child = std::move(*null);
  }
  Stream* streams[3] = {&in, &out, &err};
  auto pid = start_child(command, streams);
  if (!pid) return make_error(pid.error());
  // Collects the child when it ends, so that it leaves no zombie behind.
  try {
    // The ID is captured by value because the thread outlives this call.
    std::thread([child = *pid] {
      run_guarded(
          [child] {
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
          },
          "brindle_launcher_native::process");
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until this process ends; it still runs.
  }
  return {};
}

}  // namespace tolvane::platform
