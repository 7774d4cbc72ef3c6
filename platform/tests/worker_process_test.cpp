/*
 * Checks the frame format by itself, then drives WorkerProcess with a real child program that
 * obeys text requests such as "echo:" or "spin". The child can state its process id and start,
 * which lets a test tell whether two requests reached the same child. The failure tests share one
 * path: note the child's identity, send a request that breaks it or its budget, check the kind of
 * failure, see that the process is gone, and see that the next request is answered by a new child.
 */
#include "platform/worker_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/known_folders.h"
#include "test_helpers.h"
#include "worker_frames.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>

#include <cerrno>
#endif

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Budgets small enough that the tests are quick; wall times generous enough that a loaded machine
// never turns a CPU or memory case into one of time.
constexpr WorkerBudget kTestBudget{300ms, 120s, 64ull << 20, 1ull << 20};

// The child is looked for in the folder of the running test program, so both have to be built into
// the same folder.
Command worker_command() {
  auto self = executable_path();
  EXPECT_TRUE(self.ok()) << self.error();
  Command command;
  command.program = self->parent_path() / (test::kWindows ? "platform_worker_child.exe" : "platform_worker_child");
  return command;
}

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The identity of the child that answers ("<pid> <start>"), or the failure's text.
std::string who(WorkerProcess& worker) {
  // A failure comes back as text that begins with "failed", so callers check for that before they
  // use the identity.
  auto reply = worker.exchange(bytes("who"));
  if (!reply) return "failed: " + std::string(worker_failure_text(reply.error()));
  return text(*reply);
}

// For example "4711 98" gives 4711. A failure text has no leading number and would make stoul
// throw.
unsigned long pid_of(const std::string& identity) { return std::stoul(identity.substr(0, identity.find(' '))); }

// Whether the process has ended and, on Linux, been collected (no zombie left).
bool process_gone(unsigned long pid) {
#ifdef _WIN32
  // An ended process can still be opened while someone holds a handle to it, so the wait with a
  // zero timeout decides whether it has ended.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  // Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so
  // ESRCH also shows that the child was collected.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

std::string failure_name(const Result<Bytes, WorkerFailure>& result) {
  if (result) return "a reply of " + std::to_string(result->size()) + " bytes";
  return std::string(worker_failure_text(result.error()));
}

// --- Frames (pure) -------------------------------------------------------------------------

TEST(WorkerFrames, GatherAFrameHoweverItsBytesArriveAndRefuseWhatIsNotOne) {
  // The header takes 8 bytes, so the frame built here is 8 + 5 = 13 bytes long.
  const auto header = frame_header(5);
  Bytes frame(header.begin(), header.end());
  for (char c : std::string("hello")) frame.push_back(static_cast<std::uint8_t>(c));

  // The limit of 16 applies to the 5 bytes of content. Feeding single bytes splits the header as
  // well, so the reader has to keep its place between calls.
  FrameReader byte_by_byte(16);
  for (std::uint8_t b : frame) byte_by_byte.add(std::span(&b, 1));
  ASSERT_EQ(byte_by_byte.state(), FrameReader::State::Complete);
  EXPECT_EQ(text(byte_by_byte.take()), "hello");

  FrameReader whole(16);
  EXPECT_EQ(whole.add(frame), FrameReader::State::Complete);
  EXPECT_EQ(text(whole.take()), "hello");

  Bytes with_more = frame;
  with_more.push_back('!');
  FrameReader trailing(16);
  EXPECT_EQ(trailing.add(with_more), FrameReader::State::Trailing);

  FrameReader too_long(4);  // refused from its header alone
  // The 8 header bytes announce a length of 5, over the limit of 4, before any content has come.
  EXPECT_EQ(too_long.add(std::span(frame).first(8)), FrameReader::State::TooLong);

  const auto empty_header = frame_header(0);
  FrameReader empty(16);
  EXPECT_FALSE(empty.started());
  // With a length of 0 nothing follows the header, so the frame is complete at once.
  EXPECT_EQ(empty.add(empty_header), FrameReader::State::Complete);
  EXPECT_TRUE(empty.take().empty());

  // 2^40 in little-endian order: only the sixth byte is set.
  const auto big = frame_header(std::uint64_t{1} << 40);
  EXPECT_EQ(Bytes(big.begin(), big.end()), (Bytes{0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(WorkerFailures, EachHasAText) {
  for (auto failure : {WorkerFailure::CouldNotStart, WorkerFailure::OverCpuTime, WorkerFailure::OverWallTime,
                       WorkerFailure::OverMemory, WorkerFailure::Ended, WorkerFailure::BadReply}) {
    EXPECT_NE(worker_failure_text(failure), "failed");
  }
  EXPECT_EQ(worker_failure_text(WorkerFailure::OverCpuTime), "over its CPU time budget");
}

// --- A real child --------------------------------------------------------------------------

TEST(WorkerProcess, ManyRequestsReuseOneChild) {
  WorkerProcess worker(worker_command(), kTestBudget);
  const std::string first = who(worker);
  ASSERT_FALSE(first.starts_with("failed")) << first;
  // The fixed seed gives the same payloads on every run. Their lengths go from 0 to 19999 and
  // their bytes can take any value, zero included, so nothing may depend on a terminator.
  std::mt19937 random(7);
  for (int i = 0; i < 100; ++i) {
    std::string payload(random() % 20000, '\0');
    for (char& c : payload) c = static_cast<char>(random());
    auto reply = worker.exchange(bytes("echo:" + payload));
    ASSERT_TRUE(reply.ok()) << "request " << i << ": " << failure_name(reply);
    ASSERT_EQ(text(*reply), payload) << "request " << i;
  }
  auto empty = worker.exchange(bytes("echo:"));
  ASSERT_TRUE(empty.ok()) << failure_name(empty);
  EXPECT_TRUE(empty->empty());
  // The same process id and start after 101 requests in between show that no new child was
  // started.
  EXPECT_EQ(who(worker), first);
}

TEST(WorkerProcess, RequestsAndRepliesOfSeveralMegabytesArriveIntact) {
  // The test budget allows replies of 1 MiB only, too little for the 9 MiB and 12 MiB ones here.
  WorkerBudget budget = kTestBudget;
  budget.max_reply_bytes = 64ull << 20;
  // Copying megabytes through a pipe is no spin, and a sanitizer's shadow of them is no leak.
  budget.cpu_time = 30s;
  budget.memory_bytes = 1ull << 30;
  WorkerProcess worker(worker_command(), budget);

  std::string payload(9 << 20, '\0');
  std::mt19937 random(11);
  for (char& c : payload) c = static_cast<char>(random());
  auto echoed = worker.exchange(bytes("echo:" + payload));
  ASSERT_TRUE(echoed.ok()) << failure_name(echoed);
  // EXPECT_TRUE instead of EXPECT_EQ, which would print megabytes of random bytes on a mismatch.
  EXPECT_TRUE(text(*echoed) == payload);

  // The extra 5 bytes keep the size from being a multiple of a usual buffer size, so the last read
  // is a partial one.
  constexpr std::size_t kSize = (12 << 20) + 5;
  auto big = worker.exchange(bytes("big:" + std::to_string(kSize)));
  ASSERT_TRUE(big.ok()) << failure_name(big);
  ASSERT_EQ(big->size(), kSize);
  std::size_t wrong = 0;
  // Byte 0 is 3, byte 1 is 10 and byte 36 is 255 % 251 = 4. The pattern repeats every 251 bytes,
  // out of step with power-of-two blocks, so a lost or swapped block shows. Mismatches are counted
  // to give one failure, not millions.
  for (std::size_t i = 0; i < kSize; ++i) wrong += (*big)[i] != static_cast<std::uint8_t>((i * 7 + 3) % 251);
  EXPECT_EQ(wrong, 0u);
}

TEST(WorkerProcess, ARequestOverItsBudgetOrThatBreaksTheChildFailsAloneAndTheNextGetsANewChild) {
  struct Case {
    std::string request;
    WorkerFailure expected;
    // Only "sleep" sets a shorter time; the other cases keep 120 s, so that the limit they are
    // about is reached first.
    std::chrono::milliseconds wall_time = kTestBudget.wall_time;
  };
  const Case cases[] = {
      {"spin", WorkerFailure::OverCpuTime},
      {"touch:1024", WorkerFailure::OverMemory},
      {"alloc:4096", WorkerFailure::OverMemory},
      {"abort", WorkerFailure::Ended},
      {"null", WorkerFailure::Ended},
      {"exit", WorkerFailure::Ended},
      {"big:" + std::to_string(2 << 20), WorkerFailure::BadReply},  // over the 1 MiB reply budget
      {"too-long", WorkerFailure::BadReply},
      {"cut-short", WorkerFailure::BadReply},
      {"trailing", WorkerFailure::BadReply},
      {"sleep", WorkerFailure::OverWallTime, 3s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    WorkerBudget budget = kTestBudget;
    budget.wall_time = c.wall_time;
    if (c.expected != WorkerFailure::OverCpuTime) budget.cpu_time = 60s;  // touching memory takes CPU too
    WorkerProcess worker(worker_command(), budget);
    const std::string before = who(worker);
    ASSERT_FALSE(before.starts_with("failed")) << before;

    auto result = worker.exchange(bytes(c.request));
    ASSERT_FALSE(result.ok()) << failure_name(result);
    // Comparing the texts makes a failed check readable.
    EXPECT_EQ(worker_failure_text(result.error()), worker_failure_text(c.expected));

    // Checked without waiting: exchange has to end and collect the broken child before it returns.
    EXPECT_TRUE(process_gone(pid_of(before))) << "the child that failed is still there";
    const std::string after = who(worker);
    ASSERT_FALSE(after.starts_with("failed")) << after;
    // The identity includes the start, so a new child that happens to get the old process id still
    // differs.
    EXPECT_NE(after, before);
    auto echoed = worker.exchange(bytes("echo:still here"));
    ASSERT_TRUE(echoed.ok()) << failure_name(echoed);
    EXPECT_EQ(text(*echoed), "still here");
  }
}

TEST(WorkerProcess, ARequestTooLargeForAChildThatStoppedReadingEndsWithItsWallTime) {
  WorkerBudget budget = kTestBudget;
  budget.wall_time = 3s;
  WorkerProcess worker(worker_command(), budget);
  // The child still answers this request, which shows that it was healthy until it stopped
  // reading.
  auto deaf = worker.exchange(bytes("deafen"));
  ASSERT_TRUE(deaf.ok()) << failure_name(deaf);
  // Far more than a pipe holds: the write itself has to wait for the child.
  auto result = worker.exchange(Bytes(32 << 20, 'x'));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(worker_failure_text(result.error()), worker_failure_text(WorkerFailure::OverWallTime));
  // A child that no longer reads could not answer this, so a new one must have taken over.
  auto echoed = worker.exchange(bytes("echo:heard"));
  ASSERT_TRUE(echoed.ok()) << failure_name(echoed);
  EXPECT_EQ(text(*echoed), "heard");
}

TEST(WorkerProcess, StopFromAnotherThreadEndsTheRequestItWaitsFor) {
  test::TempFolder folder;
  // The child is given this path and the file's appearance tells the stopper that the request is
  // running; without it stop() could come before the request was sent.
  const fs::path marker = folder.path() / "spinning";
  WorkerBudget budget = kTestBudget;
  budget.cpu_time = 600s;  // only stop() can end this request in time
  budget.wall_time = 600s;
  WorkerProcess worker(worker_command(), budget);
  const std::string before = who(worker);
  ASSERT_FALSE(before.starts_with("failed")) << before;

  std::thread stopper([&] {
    // Stops once the child is at work on the request.
    while (!fs::exists(marker)) std::this_thread::sleep_for(5ms);
    worker.stop();
  });
  auto result = worker.exchange(bytes("spin-after:" + marker.string()));
  // Joined before any ASSERT can leave the test, since destroying a joinable std::thread
  // terminates the program.
  stopper.join();
  ASSERT_FALSE(result.ok()) << failure_name(result);
  // A stopped request is reported as Ended, like a child that quit by itself, and not as a budget
  // overrun.
  EXPECT_EQ(worker_failure_text(result.error()), worker_failure_text(WorkerFailure::Ended));
  EXPECT_TRUE(process_gone(pid_of(before)));

  // stop() with no request waiting ends the child too; the next request starts another.
  const std::string second = who(worker);
  ASSERT_FALSE(second.starts_with("failed")) << second;
  EXPECT_NE(second, before);
  worker.stop();
  EXPECT_TRUE(process_gone(pid_of(second)));
  const std::string third = who(worker);
  ASSERT_FALSE(third.starts_with("failed")) << third;
  EXPECT_NE(third, second);
}

TEST(WorkerProcess, EndsItsChildWhenDestroyed) {
  // Lives outside the block so that the process can be looked up after the worker is destroyed.
  std::string identity;
  {
    WorkerProcess worker(worker_command(), kTestBudget);
    identity = who(worker);
    ASSERT_FALSE(identity.starts_with("failed")) << identity;
    // Shows that process_gone says false for a living child, which gives the check after the block
    // its meaning.
    EXPECT_FALSE(process_gone(pid_of(identity)));
  }
  EXPECT_TRUE(process_gone(pid_of(identity)));
}

TEST(WorkerProcess, AProgramThatIsMissingOrNoWorkerCannotStart) {
  test::TempFolder folder;
  Command missing;
  missing.program = folder.path() / (test::kWindows ? "no-such-program.exe" : "no-such-program");
  WorkerProcess absent(missing, kTestBudget);
  // Building the worker reports nothing; the failure appears with the request. The second attempt
  // shows that a failed start is reported the same way again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto result = absent.exchange(bytes("who"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(worker_failure_text(result.error()), worker_failure_text(WorkerFailure::CouldNotStart));
  }

  // A program that ends, or talks, without greeting as a worker.
  for (std::vector<Argument> args : {std::vector<Argument>{"exit", "0"}, std::vector<Argument>{"args", "hello"}}) {
    Command other;
    other.program = test::child_program();
    other.args = args;
    WorkerProcess not_a_worker(other, kTestBudget);
    // The greeting belongs to the start, so a program that runs but does not greet gives
    // CouldNotStart and not Ended or BadReply.
    auto result = not_a_worker.exchange(bytes("who"));
    ASSERT_FALSE(result.ok()) << args[0].text;
    EXPECT_EQ(worker_failure_text(result.error()), worker_failure_text(WorkerFailure::CouldNotStart)) << args[0].text;
  }
}

}  // namespace
}  // namespace tolvane::platform
