/*
 * Checks how launcher starts settle on a loopback port which of them keeps running. The rule tests
 * hand byte strings straight to the judging functions, while the link tests run
 * acquire_single_instance in this process against a Peer, a child process with its own listener,
 * or a Squatter, a thread that holds the port and acts in a chosen way. A Peer test waits in
 * wait_ready for the child to settle before it uses the port, and sends a hello with a very high
 * version when the peer has to be made to quit. Only then does it read the peer's output, whose
 * lines show which requests were delivered and in what order.
 */
#include "native/single_instance/single_instance.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "model/version.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Dereferences the parse result unchecked, so the text must be a valid version. Tests that need a
// missing version use std::nullopt or reset own_version.
model::SemVer v(std::string_view text) { return *model::parse_version(text); }

// --- The rules -------------------------------------------------------------------------------

TEST(InstanceMessages, TheListenerActsOnlyOnTheLauncherMessages) {
  const std::optional<model::SemVer> own = v("0.4.1");
  // An empty request means the bytes are ignored. A reply is due only to a hello that carries some
  // version text; a bare show is acted on without one.
  struct Case {
    std::string bytes;
    std::optional<InstanceRequest> request;
    bool answered;
  };
  // Only a version above 0.4.1 asks for Quit: 0.4.2 and 0.5.0 are above it, while 0.4.1-rc.1 is
  // not, because a pre-release ranks below its release. The words are matched exactly, so a
  // trailing newline or a leading blank makes the message foreign.
  const Case cases[] = {
      {"brindle-launcher:show", InstanceRequest::Show, false},
      {"brindle-launcher:hello 0.4.1", InstanceRequest::Show, true},  // same version
      {"brindle-launcher:hello 0.3.9", InstanceRequest::Show, true},  // older start
      {"brindle-launcher:hello 0.4.2", InstanceRequest::Quit, true},  // newer start
      {"brindle-launcher:hello v0.5", InstanceRequest::Quit, true},   // reads as 0.5.0
      {"brindle-launcher:hello 0.4.1-rc.1", InstanceRequest::Show, true},
      {"brindle-launcher:hello next", InstanceRequest::Show, true},  // a version that does not parse
      {"brindle-launcher:show\n", std::nullopt, false},
      {" brindle-launcher:show", std::nullopt, false},
      {"brindle-launcher:hello", std::nullopt, false},  // no blank after the word
      {"brindle-launcher:running 0.4.1", std::nullopt, false},
      {"GET / HTTP/1.1\r\n\r\n", std::nullopt, false},
      {"", std::nullopt, false},
      {std::string("brindle-launcher:hello \xff\xfe"), std::nullopt, false},  // not UTF-8
  };
  for (const Case& c : cases) {
    const ListenerVerdict verdict = judge_instance_message(c.bytes, own);
    EXPECT_EQ(verdict.request, c.request) << c.bytes;
    EXPECT_EQ(verdict.answer.has_value(), c.answered) << c.bytes;
    // The reply names the listener's own version whatever the hello said, because the new start
    // does its own comparison with it.
    if (verdict.answer) {
      EXPECT_EQ(*verdict.answer, "brindle-launcher:running 0.4.1");
    }
  }
}

TEST(InstanceMessages, OnlyTheFirst64BytesAreLookedAt) {
  // This prefix is 29 bytes long, so 35 letters fill the message to exactly 64. They form a
  // pre-release of 0.4.1, which ranks below 0.4.1 and therefore leads to Show.
  const std::string hello = "brindle-launcher:hello 0.4.1-";
  const std::string long_pre = hello + std::string(64 - hello.size(), 'a');
  // 64 bytes are a valid hello; anything after them is never read.
  EXPECT_EQ(judge_instance_message(long_pre + "!!!", v("0.4.1")).request, InstanceRequest::Show);
  // The show message takes 21 bytes, so 43 of the x's still fall inside the 64 that are looked at,
  // and the cut does not turn this into a plain show.
  EXPECT_EQ(judge_instance_message("brindle-launcher:show" + std::string(64, 'x'), v("0.4.1")).request, std::nullopt);
}

// With no version of its own the listener cannot tell that 9.0.0 is newer, so it keeps running and
// shows its window instead of quitting.
TEST(InstanceMessages, AListenerWithoutAVersionShowsAndAnswersUnknown) {
  const ListenerVerdict verdict = judge_instance_message("brindle-launcher:hello 9.0.0", std::nullopt);
  EXPECT_EQ(verdict.request, InstanceRequest::Show);
  EXPECT_EQ(verdict.answer, "brindle-launcher:running unknown");
  // The hello carries the complete version, with pre-release and build parts.
  EXPECT_EQ(hello_message(v("1.2.3-beta.1+abc")), "brindle-launcher:hello 1.2.3-beta.1+abc");
}

TEST(InstanceAnswers, TheNewStartDecidesByTheAnswer) {
  const std::optional<model::SemVer> own = v("0.4.1");
  struct Case {
    std::string answer;
    AnswerEnd end;
    HelloOutcome outcome;
  };
  // With no bytes, the way the connection ended decides: a close, reset or abort lets the start go
  // on, a timeout or failure means no launcher. With bytes, the running prefix comes first and
  // then the version. 0.4.0 and 0.4.1-rc.2 rank below 0.4.1, so the start waits for the port;
  // 0.4.1+build ranks equal, so it exits. A running answer with an unreadable version also means
  // exit, since nothing shows that the other side is older.
  const Case cases[] = {
      {"", AnswerEnd::EndOfStream, HelloOutcome::StartAnyway},
      {"", AnswerEnd::Reset, HelloOutcome::StartAnyway},
      {"", AnswerEnd::Aborted, HelloOutcome::StartAnyway},
      {"", AnswerEnd::TimedOut, HelloOutcome::NotALauncher},
      {"", AnswerEnd::Failed, HelloOutcome::NotALauncher},
      {"brindle-launcher:running 0.4.1", AnswerEnd::EndOfStream, HelloOutcome::Exit},
      {"brindle-launcher:running 0.5.0", AnswerEnd::EndOfStream, HelloOutcome::Exit},
      {"brindle-launcher:running 0.4.0", AnswerEnd::EndOfStream, HelloOutcome::WaitForPort},
      {"brindle-launcher:running 0.4.1-rc.2", AnswerEnd::Reset,
       HelloOutcome::WaitForPort},  // error after bytes dropped
      {"brindle-launcher:running 0.4.1+build", AnswerEnd::EndOfStream, HelloOutcome::Exit},
      {"brindle-launcher:running unknown", AnswerEnd::EndOfStream, HelloOutcome::Exit},
      {"brindle-launcher:running next", AnswerEnd::EndOfStream, HelloOutcome::Exit},  // a launcher all the same
      {std::string("brindle-launcher:running 0.1.0\xff"), AnswerEnd::EndOfStream, HelloOutcome::Exit},
      {"brindle-launcher:hello 0.1.0", AnswerEnd::EndOfStream, HelloOutcome::NotALauncher},
      {"HTTP/1.1 400 Bad Request\r\n", AnswerEnd::EndOfStream, HelloOutcome::NotALauncher},
      {"x", AnswerEnd::TimedOut, HelloOutcome::NotALauncher},
      {"brindle-launcher:runnin", AnswerEnd::Reset, HelloOutcome::NotALauncher},
  };
  for (const Case& c : cases) EXPECT_EQ(judge_answer(c.answer, c.end, own), c.outcome) << c.answer;
}

// --- Two processes on loopback ---------------------------------------------------------------

std::uint16_t free_port() {
  // Port 0 lets the system pick an unused port. The probe closes as the function returns, which is
  // what allows a peer or the test to bind the same number next.
  Result<platform::LoopbackListener> probe = platform::LoopbackListener::listen(0);
  EXPECT_TRUE(probe) << probe.error();
  return probe ? probe->port() : 0;
}

// The peer is expected in the same directory as the test executable, whose own extension tells
// which file name to use.
std::filesystem::path peer_program() {
  const Result<std::filesystem::path> self = platform::executable_path();
  EXPECT_TRUE(self) << self.error();
  return self->parent_path() / (self->extension() == ".exe" ? "single_instance_peer.exe" : "single_instance_peer");
}

// A file that does not exist yet reads as an empty string, which wait_ready takes as "not yet".
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One peer launcher process, started on a thread of its own and waited for at the end.
class Peer {
 public:
  // Returns without waiting for the child, so a test must call wait_ready before it relies on the
  // peer's listener.
  Peer(std::uint16_t port, std::string version, bool stubborn = false) : ready_(dir_ / "ready") {
    platform::Command command;
    command.program = peer_program();
    command.args = {std::to_string(port), std::move(version), ready_.string()};
    if (stubborn) command.args.emplace_back("stubborn");
    // The command is copied into the thread because the local one is gone when the constructor
    // returns. The 60 seconds lie well above the peer's own limit of 30, so the peer normally ends
    // by itself first.
    runner_ = std::thread([this, command] { outcome_.emplace(platform::run_process(command, 60s)); });
  }
  // The thread writes to outcome_, so it has to finish before the members go; destroying a
  // joinable std::thread would also terminate the program. After output() there is nothing left to
  // join.
  ~Peer() {
    if (runner_.joinable()) runner_.join();
  }

  // What the peer's start came to: "listening", "no listener" or "exit".
  std::string wait_ready() {
    // The peer renames its finished file into place, so any text found here is a whole word. On a
    // timeout the returned phrase fails the caller's comparison with a readable message.
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      const std::string text = read_file(ready_);
      if (!text.empty()) return text;
      std::this_thread::sleep_for(10ms);
    }
    return "never ready";
  }

  // The peer's standard output once it has ended.
  std::string output() {
    // Joining makes outcome_ readable from this thread, and can be done only once, so call this
    // once per peer. It blocks until the child ends, so something must have made it quit
    // beforehand.
    runner_.join();
    EXPECT_TRUE(outcome_ && outcome_->ok()) << (outcome_ && !outcome_->ok() ? outcome_->error() : "");
    return outcome_ && outcome_->ok() ? (*outcome_)->output : std::string();
  }

 private:
  // Declared before ready_, whose initial value is built from it.
  testsupport::TempDir dir_;
  std::filesystem::path ready_;
  std::optional<Result<platform::ProcessOutcome>> outcome_;
  std::thread runner_;
};

InstanceLink link_on(std::uint16_t port, std::string_view version) {
  InstanceLink link;
  link.port = port;
  link.own_version = v(version);
  // Bounds how long a newer start waits for an older launcher to free the port. Tests in which the
  // port is never freed set a shorter time.
  link.port_wait = 5000ms;
  return link;
}

// A start that goes on without the link also returns a Receiver, but one with no sender behind it.
// Only has_senders tells the two apart.
bool owns_port(const InstanceOutcome& outcome) {
  const auto* receiver = std::get_if<Receiver<InstanceRequest>>(&outcome);
  return receiver != nullptr && receiver->has_senders();
}

// Says one message to the port and closes the connection.
void say(std::uint16_t port, std::string_view bytes) {
  Result<platform::LoopbackStream> stream = platform::connect_loopback(port, 2000ms);
  ASSERT_TRUE(stream) << stream.error();
  ASSERT_TRUE(stream->send_all(bytes));
  // One read of up to two seconds keeps this end open until the listener has replied or closed, or
  // the time is up. What it says does not matter here.
  std::array<char, 64> answer{};
  (void)stream->read_some(answer, 2000ms);
}

// On Windows the peer's text-mode output ends lines with \r\n; dropping the \r lets one expected
// string serve every platform.
std::string normalised(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(SingleInstanceLink, ASecondStartOfTheSameVersionAsksForTheWindowAndEnds) {
  const std::uint16_t port = free_port();
  Peer running(port, "0.4.1");
  ASSERT_EQ(running.wait_ready(), "listening");

  const InstanceOutcome second = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.4.1"));
  EXPECT_TRUE(std::holds_alternative<InstanceExit>(second));
  // An older start while this one runs gets the same answer.
  const InstanceOutcome older = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.3.0"));
  EXPECT_TRUE(std::holds_alternative<InstanceExit>(older));

  say(port, "brindle-launcher:hello 99.0.0");  // lets the peer end
  // One show for each of the two starts, then the quit from the final hello.
  EXPECT_EQ(normalised(running.output()), "show\nshow\nquit\n");
}

// The newer start's hello makes the peer deliver Quit, and the answer "running 0.4.0" tells the
// start to wait. The peer then ends, the port comes free and the start binds it.
TEST(SingleInstanceLink, ANewerStartAsksTheOlderToQuitAndTakesThePortOver) {
  const std::uint16_t port = free_port();
  Peer older(port, "0.4.0");
  ASSERT_EQ(older.wait_ready(), "listening");

  const auto start = Clock::now();
  // Shared with the wake callback, so the counter stays alive for as long as the slot holds that
  // callback.
  auto wake_calls = std::make_shared<std::atomic<int>>(0);
  auto wake = std::make_shared<WakeSlot>();
  InstanceOutcome newer = acquire_single_instance(wake, link_on(port, "0.4.1"));
  // Less than the 5 second port_wait, which shows that the start took the port when it came free
  // and did not sit out the wait.
  EXPECT_LT(Clock::now() - start, 4s);
  ASSERT_TRUE(owns_port(newer));
  EXPECT_EQ(normalised(older.output()), "quit\n");

  // The new owner serves the port: a show message arrives as Show and wakes the UI.
  ASSERT_TRUE(wake->fill([wake_calls] { ++*wake_calls; }));
  say(port, "brindle-launcher:show");
  auto& requests = std::get<Receiver<InstanceRequest>>(newer);
  const Received<InstanceRequest> got = requests.receive_until(Clock::now() + 10s);
  ASSERT_EQ(got.status, ReceiveStatus::Value);
  EXPECT_EQ(*got.value, InstanceRequest::Show);
  // The request can be received before the wake callback has run on the listener's side, so the
  // counter gets up to 5 seconds (500 times 10 ms).
  for (int i = 0; i < 500 && *wake_calls == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(*wake_calls, 1);
}

TEST(SingleInstanceLink, AnOlderLauncherThatStaysLeavesTheNewerStartToEnd) {
  const std::uint16_t port = free_port();
  // A stubborn peer prints its first quit but keeps running and holding the port, so the newer
  // start waits in vain.
  Peer older(port, "0.4.0", /*stubborn=*/true);
  ASSERT_EQ(older.wait_ready(), "listening");

  InstanceLink link = link_on(port, "0.4.1");
  link.port_wait = 1000ms;
  const auto start = Clock::now();
  const InstanceOutcome newer = acquire_single_instance(std::make_shared<WakeSlot>(), link);
  EXPECT_TRUE(std::holds_alternative<InstanceExit>(newer));
  EXPECT_GE(Clock::now() - start, 1000ms);

  // This is the peer's second quit, the one it obeys.
  say(port, "brindle-launcher:hello 99.0.0");
  EXPECT_EQ(normalised(older.output()), "quit\nquit\n");
}

TEST(SingleInstanceLink, GarbageOnThePortIsIgnoredAndTheNextMessageServed) {
  const std::uint16_t port = free_port();
  Peer running(port, "0.4.1");
  ASSERT_EQ(running.wait_ready(), "listening");
  // None of these may print a line or end the listener: the show sent afterwards must be the first
  // thing the peer reports. The empty one connects and closes without sending a byte.
  for (std::string_view garbage : {std::string_view("brindle-launcher:show\n"), std::string_view("\x16\x03\x01\x02"),
                                   std::string_view("brindle-launcher:hello"), std::string_view("")}) {
    say(port, garbage);
  }
  say(port, "brindle-launcher:show");
  say(port, "brindle-launcher:hello 99.0.0");
  EXPECT_EQ(normalised(running.output()), "show\nquit\n");
}

TEST(SingleInstanceLink, AStartWithoutAVersionSendsShow) {
  const std::uint16_t port = free_port();
  Peer running(port, "0.4.1");
  ASSERT_EQ(running.wait_ready(), "listening");
  InstanceLink link = link_on(port, "0.4.1");
  // Without a version there is nothing to put in a hello or to compare, so the start sends the
  // plain show and exits.
  link.own_version.reset();
  EXPECT_TRUE(std::holds_alternative<InstanceExit>(acquire_single_instance(std::make_shared<WakeSlot>(), link)));
  say(port, "brindle-launcher:hello 99.0.0");
  EXPECT_EQ(normalised(running.output()), "show\nquit\n");
}

// The roles are swapped: this process holds the port and the peer is the second start. Its request
// therefore arrives in the receiver held here.
TEST(SingleInstanceLink, APeerProcessThatFindsThePortTakenEnds) {
  const std::uint16_t port = free_port();
  const InstanceOutcome first = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.4.1"));
  ASSERT_TRUE(owns_port(first));
  Peer second(port, "0.4.1");
  EXPECT_EQ(second.wait_ready(), "exit");
  EXPECT_EQ(normalised(second.output()), "exit\n");
  auto& requests = const_cast<Receiver<InstanceRequest>&>(std::get<Receiver<InstanceRequest>>(first));
  const Received<InstanceRequest> got = requests.receive_until(Clock::now() + 10s);
  ASSERT_EQ(got.status, ReceiveStatus::Value);
  EXPECT_EQ(*got.value, InstanceRequest::Show);
}

// A program that holds the port first and is no launcher (or claims to be one): it accepts one
// connection, reads what comes, and then closes at once, says nothing for as long as the test
// runs, or writes its answer and closes.
class Squatter {
 public:
  enum class Behaviour { Closes, Silent, Answers };

  // The port is bound before the thread starts, so port() is valid and can be connected to as soon
  // as the object exists.
  explicit Squatter(Behaviour behaviour, std::string answer = {}) {
    Result<platform::LoopbackListener> bound = platform::LoopbackListener::listen(0);
    EXPECT_TRUE(bound) << bound.error();
    listener_ = std::move(*bound);
    port_ = listener_.port();
    thread_ = std::thread([this, behaviour, answer = std::move(answer)] {
      // The time limit lets the thread end, and the destructor's join return, even if nobody
      // connects.
      Result<platform::LoopbackStream> accepted = listener_.accept(20s);
      if (!accepted) return;
      std::array<char, 64> sink{};
      // Closes without reading. Whether the start sees this as end of stream, reset or abort,
      // judge_answer gives the same outcome for an empty answer.
      if (behaviour == Behaviour::Closes) return;
      if (behaviour == Behaviour::Answers) {
        (void)accepted->read_some(sink, 5s);
        (void)accepted->send_all(answer);
        // This closes only the connection. The listener is a member and holds the port until the
        // Squatter is destroyed.
        return;
      }
      // Reads in slices of 50 ms so that done_ is noticed soon. A timeout means the other side is
      // still connected; any status besides data or timeout ends the thread.
      for (;;) {
        const platform::ReadStatus status = accepted->read_some(sink, 50ms).status;
        if (done_ || (status != platform::ReadStatus::Data && status != platform::ReadStatus::TimedOut)) return;
      }
    });
  }
  ~Squatter() {
    // Set before the join, because a silent thread would otherwise keep looping while its
    // connection stays open.
    done_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  platform::LoopbackListener listener_;
  std::uint16_t port_ = 0;
  // Atomic because the destructor sets it while the squatter's thread reads it.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(SingleInstanceLink, AProgramOnThePortThatIsNoLauncherLetsTheStartGoOnAndSaysSo) {
  using Behaviour = Squatter::Behaviour;
  struct Case {
    Behaviour behaviour;
    std::string answer;
    std::string warning;  // the start's one line, with {port} for the squatter's port
  };
  // A close without a word is taken for an older launcher, silence for a program that is none. The
  // last row speaks the protocol but sends a hello where only a running answer counts.
  const Case cases[] = {
      {Behaviour::Closes, "", "an older Tolvane is running and can't be asked to quit; starting anyway"},
      {Behaviour::Silent, "",
       "the program on the single-instance port {port} didn't answer; starting without the single-instance link"},
      {Behaviour::Answers, "HTTP/1.1 400 Bad Request\r\n\r\n",
       "the program on the single-instance port {port} answered as no Tolvane does; starting without the "
       "single-instance link"},
      {Behaviour::Answers, "brindle-launcher:hello 0.4.1",
       "the program on the single-instance port {port} answered as no Tolvane does; starting without the "
       "single-instance link"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    Squatter squatter(c.behaviour, c.answer);
    const InstanceOutcome outcome =
        acquire_single_instance(std::make_shared<WakeSlot>(), link_on(squatter.port(), "0.4.1"));
    ASSERT_TRUE(std::holds_alternative<Receiver<InstanceRequest>>(outcome)) << c.warning;
    EXPECT_FALSE(owns_port(outcome));
    std::string warning = c.warning;
    // The placeholder is 6 characters long, and the real port is known only once the squatter has
    // bound it.
    if (const auto at = warning.find("{port}"); at != std::string::npos) {
      warning.replace(at, 6, std::to_string(squatter.port()));
    }
    // Comparing with a one-element list also checks that nothing else was logged under this
    // target.
    EXPECT_EQ(log.messages("brindle_launcher_native::single_instance"), std::vector<std::string>{warning});
  }
}

TEST(SingleInstanceLink, AProgramThatAnswersAsALauncherIsHandedOverToAndTheStartSaysSo) {
  struct Case {
    std::string answer;
    std::string line;
  };
  // An equal or unknown version ends the start at once. 0.1.0 is below 0.4.1, so that start waits
  // out port_wait, finds the port still held and then exits.
  const Case cases[] = {
      {"brindle-launcher:running 0.4.1", "Tolvane 0.4.1 is running; handing over to it"},
      {"brindle-launcher:running unknown", "Tolvane of an unknown version is running; handing over to it"},
      // Claims to be older and never frees the port, as an older launcher busy with a job does.
      {"brindle-launcher:running 0.1.0",
       "Tolvane 0.1.0 is running and didn't give up the single-instance port; leaving the window to it"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    Squatter squatter(Squatter::Behaviour::Answers, c.answer);
    InstanceLink link = link_on(squatter.port(), "0.4.1");
    link.port_wait = 300ms;
    const InstanceOutcome outcome = acquire_single_instance(std::make_shared<WakeSlot>(), link);
    EXPECT_TRUE(std::holds_alternative<InstanceExit>(outcome)) << c.answer;
    EXPECT_EQ(log.messages("brindle_launcher_native::single_instance"), std::vector<std::string>{c.line});
  }
}

TEST(SingleInstanceLink, SilentConnectionsDoNotHoldUpAnotherStart) {
  const std::uint16_t port = free_port();
  Peer running(port, "0.4.1");
  ASSERT_EQ(running.wait_ready(), "listening");
  // More than the listen backlog; none of them ever says a word.
  std::vector<platform::LoopbackStream> silent;
  // A connection may fail once the backlog is full, so failures are passed over. Those that
  // succeed are kept in the vector, since dropping a stream would close it and free its place.
  for (int i = 0; i < 400; ++i) {
    if (Result<platform::LoopbackStream> stream = platform::connect_loopback(port, 500ms)) {
      silent.push_back(std::move(*stream));
    }
  }
  const InstanceOutcome second = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.4.1"));
  EXPECT_TRUE(std::holds_alternative<InstanceExit>(second));
  say(port, "brindle-launcher:hello 99.0.0");
  EXPECT_EQ(normalised(running.output()), "show\nquit\n");
}

TEST(SingleInstanceLink, AFloodOfJunkConnectionsIsLoggedAsOneCount) {
  testsupport::LogCapture log;
  const std::uint16_t port = free_port();
  InstanceOutcome first = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.4.1"));
  ASSERT_TRUE(owns_port(first));
  // Each stream closes at the end of its round, so the listener meets 2000 short connections, not
  // 2000 open ones.
  for (int i = 0; i < 2000; ++i) {
    Result<platform::LoopbackStream> stream = platform::connect_loopback(port, 2000ms);
    ASSERT_TRUE(stream) << i << ": " << stream.error();
    (void)stream->send_all("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  say(port, "brindle-launcher:show");
  auto& requests = std::get<Receiver<InstanceRequest>>(first);
  const Received<InstanceRequest> got = requests.receive_until(Clock::now() + 30s);
  ASSERT_EQ(got.status, ReceiveStatus::Value);
  EXPECT_EQ(*got.value, InstanceRequest::Show);

  const auto logged = [&] { return log.messages("brindle_launcher_native::single_instance"); };
  // The log line may be written after the Show was delivered, so it gets up to 10 seconds to
  // appear.
  for (const auto end = Clock::now() + 10s; logged().empty() && Clock::now() < end;) std::this_thread::sleep_for(10ms);
  const std::vector<std::string> lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  // Only the start and the end are compared, leaving the count between them open.
  EXPECT_TRUE(lines[0].starts_with("ignored ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" to the single-instance port that sent no launcher message")) << lines[0];
}

TEST(SingleInstanceLink, TheListenerEndsAndFreesThePortOnceTheUiHasGone) {
  const std::uint16_t port = free_port();
  {
    // Leaving this block destroys the receiver, which is the listener's signal to stop.
    const InstanceOutcome first = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.4.1"));
    ASSERT_TRUE(owns_port(first));
  }
  bool freed = false;
  // The listener stops on its own thread, some time after the receiver has gone, so binding is
  // retried for up to 20 seconds. A successful probe closes again at once.
  for (const auto end = Clock::now() + 20s; !freed && Clock::now() < end;) {
    freed = static_cast<bool>(platform::LoopbackListener::listen(port));
    if (!freed) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(freed);
}

#ifdef __linux__
// The thread's context switches so far, as Linux counts them; -1 when they cannot be read.
long long context_switches(long thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  long long total = -1;
  for (std::string line; std::getline(status, line);) {
    for (const std::string_view key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      if (line.starts_with(key)) total = std::max(total, 0LL) + std::stoll(line.substr(key.size()));
    }
  }
  return total;
}
#endif

// While nobody connects, the listener thread sleeps: it does not wake to look for a stop, and the
// receiver going away ends it.
TEST(SingleInstanceLink, AnIdleListenerSleepsUntilTheReceiverGoes) {
#ifndef __linux__
  GTEST_SKIP() << "counts context switches through /proc";
#else
  Result<platform::LoopbackListener> bound = platform::LoopbackListener::listen(0);
  ASSERT_TRUE(bound) << bound.error();
  auto [sender, receiver] = make_channel<InstanceRequest>();
  std::atomic<long> thread_id{0};
  // Runs the listener function directly, so that the test can learn its thread id. The sender
  // moves into the thread, leaving the receiver as this side's only end of the channel.
  std::thread listener([&, listening = std::move(*bound), requests = std::move(sender)]() mutable {
    // Linux names the directories under /proc/self/task by this kernel id, which std::thread::id
    // does not provide portably.
    thread_id = static_cast<long>(gettid());
    single_instance_listener(listening, model::parse_version("0.4.1"), requests, WakeSlot{});
  });
  while (thread_id == 0) std::this_thread::sleep_for(1ms);
  // Gives the listener time to finish starting and block, so that its start-up switches are not
  // counted.
  std::this_thread::sleep_for(200ms);
  const long long before = context_switches(thread_id);
  std::this_thread::sleep_for(1500ms);
  const long long after = context_switches(thread_id);
  // Two failed reads would both give -1 and a difference of 0, which would look like a perfectly
  // idle thread.
  ASSERT_GE(before, 0);
  // One stray switch is tolerated. A listener that polled every 100 ms would show about 15 in this
  // time.
  EXPECT_LE(after - before, 1) << "wake-ups of an idle listener in 1.5 s";
  { Receiver<InstanceRequest> dropped = std::move(receiver); }
  // Returns only if the loss of the receiver woke the blocked listener and ended it.
  listener.join();
#endif
}

TEST(SingleInstanceLink, AFreePortIsTakenByTheStart) {
  const std::uint16_t port = free_port();
  const InstanceOutcome outcome = acquire_single_instance(std::make_shared<WakeSlot>(), link_on(port, "0.4.1"));
  EXPECT_TRUE(owns_port(outcome));
}

TEST(InstanceChannel, EndsSeeEachOtherGo) {
  // With a capacity of 1 the second send fails at once instead of blocking, and its value is not
  // queued.
  auto [sender, receiver] = make_channel<int>(1);
  EXPECT_TRUE(sender.send(1));
  EXPECT_FALSE(sender.send(2));  // full
  EXPECT_EQ(receiver.try_receive(), 1);
  // Empty but with a sender still alive is a timeout; Closed is reported only when the last sender
  // has gone.
  EXPECT_EQ(receiver.receive_until(Clock::now() + 10ms).status, ReceiveStatus::TimedOut);
  // Each copy counts as a sender of its own, so resetting the original does not close the channel.
  Sender<int> copy = sender;
  sender.reset();
  EXPECT_TRUE(receiver.has_senders());
  copy.reset();
  EXPECT_EQ(receiver.receive().status, ReceiveStatus::Closed);
  EXPECT_FALSE(closed_receiver<int>().has_senders());

  auto [orphan, gone] = make_channel<int>();
  int told = 0;
  // Registered while the receiver lives, the callback runs when it is dropped. Registered
  // afterwards, as further down, it runs immediately, so a listener cannot miss the end by
  // registering late.
  orphan.when_receiver_gone([&told] { ++told; });
  { Receiver<int> dropped = std::move(gone); }
  EXPECT_EQ(told, 1) << "told as the receiver went";
  EXPECT_FALSE(orphan.send(3));
  orphan.when_receiver_gone([&told] { ++told; });
  EXPECT_EQ(told, 2) << "told at once when it is gone already";
}

}  // namespace
}  // namespace tolvane::native
