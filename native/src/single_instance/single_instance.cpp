#include "native/single_instance/single_instance.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "model/version.h"
#include "native/log_targets.h"
#include "native/self_update/self_update.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace tolvane::native {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kLogTarget = log_targets::kSingleInstance;
constexpr int kBacklog = 128;
constexpr std::chrono::milliseconds kConnectTimeout{1000};
constexpr std::chrono::milliseconds kAnswerTimeout{2000};
constexpr std::chrono::milliseconds kMessageTimeout{1000};
constexpr std::chrono::milliseconds kPortRetry{100};
// Connections accepted and not yet heard from. Beyond this many the oldest is dropped: it has had
// the most time to speak, and a flood of new ones must not keep a real start from being heard.
constexpr std::size_t kMaxPendingConnections = 64;
// New connections taken in one go before the pending ones are read again.
constexpr int kAcceptBurst = 16;
// How long the listener waits for a new connection while others are pending. While none is, it
// sleeps until a connection comes or the receiver is dropped, which stops the listener's wait.
constexpr std::chrono::milliseconds kPendingPoll{10};
// Ignored connections come from anyone on the computer: only their count reaches the log.
constexpr std::chrono::seconds kIgnoredReportInterval{60};

void log_line(platform::LogLevel level, const std::string& message) { platform::log(level, kLogTarget, message); }

AnswerEnd answer_end(platform::ReadStatus status) {
  switch (status) {
    case platform::ReadStatus::EndOfStream:
      return AnswerEnd::EndOfStream;
    case platform::ReadStatus::Reset:
      return AnswerEnd::Reset;
    case platform::ReadStatus::Aborted:
      return AnswerEnd::Aborted;
    case platform::ReadStatus::TimedOut:
      return AnswerEnd::TimedOut;
    case platform::ReadStatus::Data:
    case platform::ReadStatus::Failed:
      break;
  }
  return AnswerEnd::Failed;
}

// Reads the running launcher's answer: until the end of the stream or 64 bytes.
std::pair<std::string, AnswerEnd> read_answer(platform::LoopbackStream& stream) {
  std::array<char, kInstanceMessageLimit> buffer{};
  std::size_t filled = 0;
  for (;;) {
    const platform::ReadResult read =
        stream.read_some(std::span<char>(buffer.data() + filled, buffer.size() - filled), kAnswerTimeout);
    if (read.status != platform::ReadStatus::Data) return {std::string(buffer.data(), filled), answer_end(read.status)};
    filled += read.size;
    if (filled == buffer.size()) return {std::string(buffer.data(), filled), AnswerEnd::EndOfStream};
  }
}

// The answered version of a launcher's running message; none for "unknown" or an unreadable one.
std::optional<model::SemVer> running_version(std::string_view answer) {
  answer = answer.substr(0, kInstanceMessageLimit);
  if (!is_valid_utf8(answer) || !answer.starts_with(kRunningPrefix)) return std::nullopt;
  return model::parse_version(answer.substr(kRunningPrefix.size()));
}

std::string version_text(const std::optional<model::SemVer>& version) {
  return version ? model::to_string(*version) : std::string("of an unknown version");
}

// Counts the connections the listener ignored and logs the count now and then.
class IgnoredConnections {
 public:
  void add() { ++count_; }

  void report_if_due(Clock::time_point now) {
    if (count_ == 0 || (last_report_ && now - *last_report_ < kIgnoredReportInterval)) return;
    log_line(platform::LogLevel::Warn, "ignored " + std::to_string(count_) +
                                           (count_ == 1 ? " connection" : " connections") +
                                           " to the single-instance port that sent no launcher message");
    count_ = 0;
    last_report_ = now;
  }

  // When a count waits to be logged: the time it is due.
  std::optional<Clock::time_point> next_report() const {
    if (count_ == 0) return std::nullopt;
    return last_report_ ? *last_report_ + kIgnoredReportInterval : Clock::now();
  }

 private:
  std::uint64_t count_ = 0;
  std::optional<Clock::time_point> last_report_;
};

struct PendingConnection {
  platform::LoopbackStream stream;
  Clock::time_point deadline;
};

enum class Accepted { Some, Failed, Stopped };

// Takes the connections waiting on the listener: one within `wait` (none: however long it takes),
// then whatever else is there at once, up to a burst. Failed when the accept failed other than by
// finding none.
Accepted accept_new(platform::LoopbackListener& listener, std::optional<std::chrono::milliseconds> wait,
                    std::deque<PendingConnection>& pending, IgnoredConnections& ignored) {
  for (int taken = 0; taken < kAcceptBurst; ++taken) {
    Result<platform::LoopbackStream> accepted = listener.accept(taken == 0 ? wait : std::chrono::milliseconds(0));
    if (!accepted) {
      if (accepted.error() == "stopped") return Accepted::Stopped;
      return taken > 0 || accepted.error() == "timed out" ? Accepted::Some : Accepted::Failed;
    }
    pending.push_back({std::move(*accepted), Clock::now() + kMessageTimeout});
    if (pending.size() > kMaxPendingConnections) {
      pending.pop_front();
      ignored.add();
    }
  }
  return Accepted::Some;
}

// How long the next accept may wait: briefly while connections are pending, until the ignored count
// is due while one waits, else without limit.
std::optional<std::chrono::milliseconds> next_wait(const std::deque<PendingConnection>& pending,
                                                   const IgnoredConnections& ignored) {
  if (!pending.empty()) return kPendingPoll;
  const std::optional<Clock::time_point> report = ignored.next_report();
  if (!report) return std::nullopt;
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(*report - Clock::now()), std::chrono::milliseconds(0));
}

// Lets the thread that drops the receiver stop the listener's wait, for as long as the listener
// serves; the lock keeps the listener alive through a stop() under way.
struct StopHook {
  std::mutex mutex;
  platform::LoopbackListener* listener = nullptr;

  void stop() {
    std::lock_guard lock(mutex);
    if (listener) listener->stop();
  }
};

Result<platform::LoopbackListener> bind_port(std::uint16_t port) {
  return platform::LoopbackListener::listen(port, kBacklog);
}

}  // namespace

bool WakeSlot::fill(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  if (wake_) return false;
  wake_ = std::make_shared<const std::function<void()>>(std::move(wake));
  return true;
}

void WakeSlot::wake() const {
  std::shared_ptr<const std::function<void()>> wake;
  {
    std::lock_guard lock(mutex_);
    wake = wake_;
  }
  // Called without the lock: the callback may take locks of its own.
  if (wake && *wake) (*wake)();
}

std::optional<model::SemVer> InstanceLink::builtin_instance_version() {
  return model::parse_version(kBuiltinLauncherVersion);
}

std::string hello_message(const model::SemVer& version) {
  return std::string(kHelloPrefix) + model::to_string(version);
}

std::string running_message(const std::optional<model::SemVer>& version) {
  return std::string(kRunningPrefix) + (version ? model::to_string(*version) : std::string("unknown"));
}

ListenerVerdict judge_instance_message(std::string_view bytes, const std::optional<model::SemVer>& own_version) {
  bytes = bytes.substr(0, kInstanceMessageLimit);
  if (bytes == kShowMessage) return {InstanceRequest::Show, std::nullopt};
  if (!is_valid_utf8(bytes) || !bytes.starts_with(kHelloPrefix)) return {};
  const std::optional<model::SemVer> sender = model::parse_version(bytes.substr(kHelloPrefix.size()));
  const bool newer = own_version && sender && model::compare_versions(*sender, *own_version);
  return {newer ? InstanceRequest::Quit : InstanceRequest::Show, running_message(own_version)};
}

HelloOutcome judge_answer(std::string_view answer, AnswerEnd end, const std::optional<model::SemVer>& own_version) {
  if (answer.empty()) {
    const bool closed = end == AnswerEnd::EndOfStream || end == AnswerEnd::Reset || end == AnswerEnd::Aborted;
    return closed ? HelloOutcome::StartAnyway : HelloOutcome::NotALauncher;
  }
  answer = answer.substr(0, kInstanceMessageLimit);
  // Any running message is a launcher's, also one whose version this start cannot read.
  if (!answer.starts_with(kRunningPrefix)) return HelloOutcome::NotALauncher;
  const std::optional<model::SemVer> running = running_version(answer);
  if (running && own_version && model::compare_versions(*own_version, *running)) return HelloOutcome::WaitForPort;
  return HelloOutcome::Exit;
}

void single_instance_listener(platform::LoopbackListener& listener, const std::optional<model::SemVer>& own_version,
                              const Sender<InstanceRequest>& requests, const WakeSlot& wake) {
  auto hook = std::make_shared<StopHook>();
  hook->listener = &listener;
  requests.when_receiver_gone([hook] { hook->stop(); });
  struct Unhook {
    StopHook& hook;
    ~Unhook() {
      std::lock_guard lock(hook.mutex);
      hook.listener = nullptr;
    }
  } unhook{*hook};

  std::deque<PendingConnection> pending;
  IgnoredConnections ignored;
  while (requests.has_receiver()) {
    const Accepted accepted = accept_new(listener, next_wait(pending, ignored), pending, ignored);
    if (accepted == Accepted::Stopped) return;
    if (accepted == Accepted::Failed) {
      // An accept that fails at once again would spin; a short pause keeps the thread polite.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Clock::time_point now = Clock::now();
    for (auto it = pending.begin(); it != pending.end();) {
      std::array<char, kInstanceMessageLimit> buffer{};
      const platform::ReadResult read = it->stream.read_some(buffer, std::chrono::milliseconds(0));
      if (read.status == platform::ReadStatus::TimedOut && now < it->deadline) {
        ++it;
        continue;
      }
      platform::LoopbackStream stream = std::move(it->stream);
      it = pending.erase(it);
      const std::size_t size = read.status == platform::ReadStatus::Data ? read.size : 0;
      const ListenerVerdict verdict = judge_instance_message(std::string_view(buffer.data(), size), own_version);
      if (!verdict.request) {
        ignored.add();
        continue;
      }
      if (verdict.answer) (void)stream.send_all(*verdict.answer);
      stream.close();
      if (!requests.send(*verdict.request)) return;
      wake.wake();
    }
    ignored.report_if_due(now);
  }
}

Receiver<InstanceRequest> spawn_single_instance_listener(platform::LoopbackListener listener,
                                                         std::optional<model::SemVer> own_version,
                                                         std::shared_ptr<WakeSlot> wake) {
  auto [sender, receiver] = make_channel<InstanceRequest>();
  auto owned = std::make_shared<platform::LoopbackListener>(std::move(listener));
  if (!wake) wake = std::make_shared<WakeSlot>();
  Result<void> started = platform::start_detached_thread(
      [owned, own_version = std::move(own_version), sender = std::move(sender), wake = std::move(wake)] {
        single_instance_listener(*owned, own_version, sender, *wake);
      },
      std::string(kLogTarget), platform::kWorkerStackSize);
  if (!started) {
    log_line(platform::LogLevel::Warn, "couldn't start the single-instance listener (" + started.error() + ")");
    return closed_receiver<InstanceRequest>();
  }
  return std::move(receiver);
}

InstanceOutcome acquire_single_instance(std::shared_ptr<WakeSlot> wake, const InstanceLink& link) {
  if (Result<platform::LoopbackListener> bound = bind_port(link.port)) {
    return spawn_single_instance_listener(std::move(*bound), link.own_version, std::move(wake));
  }

  const std::string port = std::to_string(link.port);
  const auto start_alone = [&](const std::string& why) -> InstanceOutcome {
    log_line(platform::LogLevel::Warn, why + "; starting without the single-instance link");
    return closed_receiver<InstanceRequest>();
  };
  Result<platform::LoopbackStream> connected = platform::connect_loopback(link.port, kConnectTimeout);
  if (!connected)
    return start_alone("couldn't connect to the single-instance port " + port + " (" + connected.error() + ")");
  platform::LoopbackStream& stream = *connected;
  const std::string hello = link.own_version ? hello_message(*link.own_version) : std::string(kShowMessage);
  if (Result<void> sent = stream.send_all(hello); !sent) {
    return start_alone("couldn't write to the single-instance port " + port + " (" + sent.error() + ")");
  }
  // Without a version there is nothing to compare: the show message is the whole exchange.
  if (!link.own_version) return InstanceExit{};
  const auto [answer, end] = read_answer(stream);
  stream.close();

  switch (judge_answer(answer, end, link.own_version)) {
    case HelloOutcome::Exit:
      log_line(platform::LogLevel::Info,
               "Tolvane " + version_text(running_version(answer)) + " is running; handing over to it");
      return InstanceExit{};
    case HelloOutcome::StartAnyway:
      log_line(platform::LogLevel::Warn, "an older Tolvane is running and can't be asked to quit; starting anyway");
      return closed_receiver<InstanceRequest>();
    case HelloOutcome::NotALauncher:
      // What the other program sent stays out of the log: it may be anyone's.
      return start_alone(answer.empty()
                             ? "the program on the single-instance port " + port + " didn't answer"
                             : "the program on the single-instance port " + port + " answered as no Tolvane does");
    case HelloOutcome::WaitForPort:
      break;
  }
  const auto deadline = Clock::now() + link.port_wait;
  for (;;) {
    if (Clock::now() >= deadline) {
      // A launcher busy with a job only shows its window when asked to quit; it stays in charge.
      log_line(platform::LogLevel::Warn, "Tolvane " + version_text(running_version(answer)) +
                                             " is running and didn't give up the single-instance port; leaving the "
                                             "window to it");
      return InstanceExit{};
    }
    if (Result<platform::LoopbackListener> bound = bind_port(link.port)) {
      return spawn_single_instance_listener(std::move(*bound), link.own_version, std::move(wake));
    }
    std::this_thread::sleep_for(kPortRetry);
  }
}

}  // namespace tolvane::native
