#include "native/single_instance/single_instance.h"

#include <array>
#include <thread>
#include <utility>

#include "native/self_update/self_update.h"
#include "base/utf8.h"
#include "base/trim.h"
#include "base/ascii.h"
#include "model/version.h"
#include "native/log_targets.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = log_targets::kSingleInstance;
constexpr int kBacklog = 128;
constexpr std::chrono::milliseconds kConnectTimeout{1000};
constexpr std::chrono::milliseconds kAnswerTimeout{2000};
constexpr std::chrono::milliseconds kMessageTimeout{1000};
constexpr std::chrono::milliseconds kPortRetry{100};

void log_line(platform::LogLevel level, const std::string& message) { platform::log(level, kLogTarget, message); }

std::optional<SemVer> version_after(std::string_view bytes, std::string_view prefix) {
  if (!is_valid_utf8(bytes) || !bytes.starts_with(prefix)) return std::nullopt;
  return parse_version(bytes.substr(prefix.size()));
}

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

Result<platform::LoopbackListener> bind_port(std::uint16_t port) { return platform::LoopbackListener::listen(port, kBacklog); }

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

std::optional<SemVer> InstanceLink::builtin_instance_version() { return parse_version(kBuiltinLauncherVersion); }

std::string hello_message(const SemVer& version) { return std::string(kHelloPrefix) + to_string(version); }

std::string running_message(const std::optional<SemVer>& version) {
  return std::string(kRunningPrefix) + (version ? to_string(*version) : std::string("unknown"));
}

ListenerVerdict judge_instance_message(std::string_view bytes, const std::optional<SemVer>& own_version) {
  bytes = bytes.substr(0, kInstanceMessageLimit);
  if (bytes == kShowMessage) return {InstanceRequest::Show, std::nullopt};
  if (!is_valid_utf8(bytes) || !bytes.starts_with(kHelloPrefix)) return {};
  const std::optional<SemVer> sender = parse_version(bytes.substr(kHelloPrefix.size()));
  const bool newer = own_version && sender && compare_versions(*sender, *own_version);
  return {newer ? InstanceRequest::Quit : InstanceRequest::Show, running_message(own_version)};
}

HelloOutcome judge_answer(std::string_view answer, AnswerEnd end, const std::optional<SemVer>& own_version) {
  if (answer.empty()) {
    const bool closed = end == AnswerEnd::EndOfStream || end == AnswerEnd::Reset || end == AnswerEnd::Aborted;
    return closed ? HelloOutcome::StartAnyway : HelloOutcome::Exit;
  }
  const std::optional<SemVer> running = version_after(answer.substr(0, kInstanceMessageLimit), kRunningPrefix);
  if (!running) return HelloOutcome::Exit;
  if (own_version && compare_versions(*own_version, *running)) return HelloOutcome::WaitForPort;
  return HelloOutcome::Exit;
}

void single_instance_listener(platform::LoopbackListener& listener, const std::optional<SemVer>& own_version,
                              const Sender<InstanceRequest>& requests, const WakeSlot& wake) {
  for (;;) {
    Result<platform::LoopbackStream> accepted = listener.accept();
    if (!accepted) {
      // An accept that fails at once again would spin; a short pause keeps the thread polite.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    platform::LoopbackStream stream = std::move(*accepted);
    std::array<char, kInstanceMessageLimit> buffer{};
    const platform::ReadResult read = stream.read_some(buffer, kMessageTimeout);
    const std::size_t size = read.status == platform::ReadStatus::Data ? read.size : 0;
    const ListenerVerdict verdict = judge_instance_message(std::string_view(buffer.data(), size), own_version);
    if (!verdict.request) {
      // The bytes themselves stay out of the log: they come from anyone on this computer.
      log_line(platform::LogLevel::Warn, "ignored a connection to the single-instance port that sent " +
                                             std::to_string(size) + " bytes of no launcher message");
      continue;
    }
    if (verdict.answer) (void)stream.send_all(*verdict.answer);
    stream.close();
    if (!requests.send(*verdict.request)) return;
    wake.wake();
  }
}

Receiver<InstanceRequest> spawn_single_instance_listener(platform::LoopbackListener listener,
                                                         std::optional<SemVer> own_version,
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

  Result<platform::LoopbackStream> connected = platform::connect_loopback(link.port, kConnectTimeout);
  if (!connected) return closed_receiver<InstanceRequest>();
  platform::LoopbackStream& stream = *connected;
  if (!link.own_version) {
    if (stream.send_all(kShowMessage)) return InstanceExit{};
    return closed_receiver<InstanceRequest>();
  }
  if (!stream.send_all(hello_message(*link.own_version))) return closed_receiver<InstanceRequest>();
  const auto [answer, end] = read_answer(stream);
  stream.close();

  switch (judge_answer(answer, end, link.own_version)) {
    case HelloOutcome::Exit:
      return InstanceExit{};
    case HelloOutcome::StartAnyway:
      log_line(platform::LogLevel::Warn, "an older Tolvane is running and can't be asked to quit; starting anyway");
      return closed_receiver<InstanceRequest>();
    case HelloOutcome::WaitForPort:
      break;
  }
  const auto deadline = std::chrono::steady_clock::now() + link.port_wait;
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) return InstanceExit{};
    if (Result<platform::LoopbackListener> bound = bind_port(link.port)) {
      return spawn_single_instance_listener(std::move(*bound), link.own_version, std::move(wake));
    }
    std::this_thread::sleep_for(kPortRetry);
  }
}

}  // namespace tolvane::native
