#pragma once
// One running launcher per computer. The first start owns a TCP listener on 127.0.0.1 and turns
// each message of a later start into a request for the window; a later start says which version
// it is and then ends, or, when it is newer, waits for the older launcher to quit and takes the
// port over. The texts on the wire are shared with other versions of the launcher.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/semver.h"
#include "native/single_instance/channel.h"
#include "platform/loopback_socket.h"

namespace tolvane::native {

inline constexpr std::uint16_t kInstancePort = 47413;
inline constexpr std::string_view kHelloPrefix = "brindle-launcher:hello ";
inline constexpr std::string_view kRunningPrefix = "brindle-launcher:running ";
inline constexpr std::string_view kShowMessage = "brindle-launcher:show";
// Neither side looks at more than this many bytes of a message.
inline constexpr std::size_t kInstanceMessageLimit = 64;

// What the listener asks of the UI.
enum class InstanceRequest : std::uint8_t {
  Show = 0,  // another start wants the window brought forward
  Quit = 1,  // a newer launcher waits for this one to quit so that it can take the port
};

// A callback that can be set once and is called from the listener thread after each request.
class WakeSlot {
 public:
  // Stores `wake`; false (and `wake` dropped) when the slot was already filled.
  bool fill(std::function<void()> wake);
  // Calls the stored callback, if any.
  void wake() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::function<void()>> wake_;
};

// The link's parameters; tests pick their own port and versions.
struct InstanceLink {
  std::uint16_t port = kInstancePort;
  // This launcher's version; none when its version text does not parse.
  std::optional<model::SemVer> own_version = builtin_instance_version();
  // How long a newer start waits for the older launcher to free the port.
  std::chrono::milliseconds port_wait{10'000};

  // The launcher's built-in version (never the pretend version of the self-update).
  static std::optional<model::SemVer> builtin_instance_version();
};

// This start must end: another launcher answered and takes care of the user.
struct InstanceExit {};

// Either InstanceExit or the receiving end of the listener's requests (one that never yields a
// request when this start runs without a listener).
using InstanceOutcome = std::variant<InstanceExit, Receiver<InstanceRequest>>;

// Settles the single-instance question for this start; `wake` passes on to the listener thread.
InstanceOutcome acquire_single_instance(std::shared_ptr<WakeSlot> wake, const InstanceLink& link = {});

// Starts the detached listener thread (2 MiB stack) on `listener` and returns the receiving end
// of its requests. When no thread can be started the error is logged, the port is freed and the
// end never yields a request.
Receiver<InstanceRequest> spawn_single_instance_listener(platform::LoopbackListener listener,
                                                         std::optional<model::SemVer> own_version,
                                                         std::shared_ptr<WakeSlot> wake);

// The listener thread's body: serves the connections until the receiver is gone. Connections
// are served side by side, each with its own one-second deadline, so that a peer that says nothing
// cannot hold up another; beyond a bound the oldest silent ones are dropped. Ignored connections
// are logged only as a count, at most once a minute.
void single_instance_listener(platform::LoopbackListener& listener, const std::optional<model::SemVer>& own_version,
                              const Sender<InstanceRequest>& requests, const WakeSlot& wake);

// The rules of the link, apart from the sockets.

// What the listener makes of the first read of a connection (at most 64 bytes).
struct ListenerVerdict {
  std::optional<InstanceRequest> request;  // none: not a launcher message, ignored
  std::optional<std::string> answer;       // the running message to write back (hellos only)
};
ListenerVerdict judge_instance_message(std::string_view bytes, const std::optional<model::SemVer>& own_version);

// "brindle-launcher:hello 0.4.1", or "brindle-launcher:running " with the version or "unknown".
std::string hello_message(const model::SemVer& version);
std::string running_message(const std::optional<model::SemVer>& version);

// How the read of the running launcher's answer ended.
enum class AnswerEnd { EndOfStream, Reset, Aborted, TimedOut, Failed };

// What a new start does after its hello.
enum class HelloOutcome {
  Exit,          // the running launcher takes over
  StartAnyway,   // an older launcher that cannot be asked to quit runs: go on without a listener
  WaitForPort,   // the running launcher is older and was asked to quit
  NotALauncher,  // the port's owner gave no launcher answer in time: go on without a listener
};
// `answer` holds the bytes that arrived (at most 64); `end` how the read ended when none did.
HelloOutcome judge_answer(std::string_view answer, AnswerEnd end, const std::optional<model::SemVer>& own_version);

}  // namespace tolvane::native
