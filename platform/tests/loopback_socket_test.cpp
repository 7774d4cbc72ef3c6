/*
 * Checks TCP listeners and streams on the loopback address by letting them talk to each other
 * within the test program. Most tests start with listen_any, which takes a free port, and pass the
 * listener to connected to get both ends of one connection. read_up_to then gathers a message that
 * may arrive in pieces. The remaining tests cover time limits, ports in use or closed, stopping a
 * waiting accept from another thread, and a full connection queue.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/loopback_socket.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Port 0 lets the system choose a free port, so tests don't collide with other programs. After a
// failure the caller gets a default listener, which refuses to accept.
LoopbackListener listen_any() {
  auto listener = LoopbackListener::listen(0);
  EXPECT_TRUE(listener.ok()) << listener.error();
  return listener.ok() ? std::move(*listener) : LoopbackListener{};
}

struct Pair {
  LoopbackStream client;
  LoopbackStream server;
};

// One thread can do both steps because the system completes the connection while it sits in the
// listener's queue, before accept is called. If either side fails, both streams come back closed.
Pair connected(LoopbackListener& listener) {
  auto client = connect_loopback(listener.port(), 5s);
  EXPECT_TRUE(client.ok()) << client.error();
  auto server = listener.accept(5s);
  EXPECT_TRUE(server.ok()) << server.error();
  if (!client.ok() || !server.ok()) return {};
  return {std::move(*client), std::move(*server)};
}

// Reads until `size` bytes have come, the stream ends or a read fails.
std::string read_up_to(LoopbackStream& stream, std::size_t size) {
  std::string got;
  std::array<char, 64> buffer{};
  while (got.size() < size) {
    // The span is cut to what is still wanted, so bytes of a following message stay in the stream.
    // For a size of 100, the first read takes at most 64 bytes, and after a full one the next
    // takes at most 36.
    const auto r = stream.read_some(std::span<char>(buffer.data(), std::min(buffer.size(), size - got.size())), 5s);
    if (r.status != ReadStatus::Data) break;
    got.append(buffer.data(), r.size);
  }
  return got;
}

TEST(LoopbackSocket, ListensOnAChosenPortAndExchangesMessages) {
  LoopbackListener listener = listen_any();
  ASSERT_NE(listener.port(), 0);
  Pair pair = connected(listener);
  ASSERT_TRUE(pair.client.is_open() && pair.server.is_open());

  const std::string hello = "brindle-launcher:hello 0.4.1";
  // The greeting has 28 characters, so 36 dots fill it up to 64.
  std::string message = hello + std::string(64 - hello.size(), '.');
  ASSERT_EQ(message.size(), 64u);
  ASSERT_TRUE(pair.client.send_all(message).ok());
  EXPECT_EQ(read_up_to(pair.server, 64), message);

  ASSERT_TRUE(pair.server.send_all("brindle-launcher:running 0.4.1").ok());
  // Closing ends the stream, so the read below returns after 30 bytes instead of waiting for all
  // 64.
  pair.server.close();
  EXPECT_EQ(read_up_to(pair.client, 64), "brindle-launcher:running 0.4.1");
  std::array<char, 64> buffer{};
  EXPECT_EQ(pair.client.read_some(buffer, 2s).status, ReadStatus::EndOfStream);
}

TEST(LoopbackSocket, ReadsNoMoreThanTheBufferHolds) {
  LoopbackListener listener = listen_any();
  Pair pair = connected(listener);
  ASSERT_TRUE(pair.client.send_all(std::string(100, 'x')).ok());
  std::array<char, 64> buffer{};
  // Gives all 100 bytes time to arrive, so that the read has more to take than its buffer holds.
  std::this_thread::sleep_for(100ms);
  const auto r = pair.server.read_some(buffer, 5s);
  ASSERT_EQ(r.status, ReadStatus::Data);
  EXPECT_LE(r.size, 64u);
  EXPECT_GT(r.size, 0u);
}

TEST(LoopbackSocket, AcceptAndReadGiveUpAfterTheirTimeLimits) {
  LoopbackListener listener = listen_any();
  auto begun = Clock::now();
  auto none = listener.accept(300ms);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "timed out");
  // The lower bound is 50 ms short of the limit to allow for coarse timers, and the upper one is
  // wide to allow for a busy machine.
  EXPECT_GE(Clock::now() - begun, 250ms);
  EXPECT_LT(Clock::now() - begun, 5s);

  Pair pair = connected(listener);
  std::array<char, 64> buffer{};
  begun = Clock::now();
  EXPECT_EQ(pair.server.read_some(buffer, 300ms).status, ReadStatus::TimedOut);
  EXPECT_GE(Clock::now() - begun, 250ms);
  EXPECT_LT(Clock::now() - begun, 5s);
}

TEST(LoopbackSocket, ASecondListenerOnTheSamePortFails) {
  LoopbackListener first = listen_any();
  auto second = LoopbackListener::listen(first.port());
  ASSERT_FALSE(second.ok());
  EXPECT_FALSE(second.error().empty());
  // The first still works.
  Pair pair = connected(first);
  EXPECT_TRUE(pair.server.is_open());
}

TEST(LoopbackSocket, APortIsFreeAgainOnceItsListenerIsClosed) {
  LoopbackListener first = listen_any();
  const std::uint16_t port = first.port();
  {
    // A connection that the listening side closes first lingers for a while afterwards.
    Pair pair = connected(first);
    ASSERT_TRUE(pair.client.send_all("brindle-launcher:show").ok());
    EXPECT_EQ(read_up_to(pair.server, 21), "brindle-launcher:show");
    // The listening side has to close first here, since that is the side whose end of the
    // connection lingers on the port.
    pair.server.close();
    std::array<char, 8> buffer{};
    EXPECT_EQ(pair.client.read_some(buffer, 2s).status, ReadStatus::EndOfStream);
  }
  first.close();
  // Must succeed at once, although the old connection may still linger on this port.
  auto again = LoopbackListener::listen(port);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again->port(), port);
}

TEST(LoopbackSocket, ConnectingToAClosedPortFails) {
  std::uint16_t port = 0;
  {
    // The listener lives only in this block, so nothing listens on the port when the connect below
    // tries it.
    LoopbackListener listener = listen_any();
    port = listener.port();
  }
  auto client = connect_loopback(port, 5s);
  EXPECT_FALSE(client.ok());
  EXPECT_FALSE(client.error().empty());
}

// An accept without a time limit sleeps until a connection comes or another thread stops it; once
// stopped, every later accept returns at once, also with a connection waiting.
TEST(LoopbackSocket, AnAcceptWithoutLimitWaitsForAConnectionOrAStop) {
  LoopbackListener listener = listen_any();
  std::thread client([port = listener.port()] {
    // The delay makes it likely that accept is already asleep when the connection comes.
    std::this_thread::sleep_for(50ms);
    auto stream = connect_loopback(port, 5s);
    EXPECT_TRUE(stream.ok()) << stream.error();
    if (stream.ok()) {
      EXPECT_TRUE(stream->send_all("hi").ok());
    }
  });
  auto served = listener.accept();
  // Join before any ASSERT: a failed one returns from the test, and destroying a thread that is
  // still joinable ends the whole program.
  client.join();
  ASSERT_TRUE(served.ok()) << served.error();
  EXPECT_EQ(read_up_to(*served, 2), "hi");

  std::thread stopper([&listener] {
    std::this_thread::sleep_for(50ms);
    listener.stop();
  });
  const auto stopped = listener.accept();
  stopper.join();
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "stopped");

  // Stopping doesn't close the port. The system still queues this connection, which gives the next
  // accept something it must leave alone.
  auto waiting = connect_loopback(listener.port(), 5s);
  ASSERT_TRUE(waiting.ok()) << waiting.error();
  const auto again = listener.accept(5s);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "stopped");
  // A moved listener keeps its stop signal, and stopping a closed one does nothing.
  LoopbackListener moved = std::move(listener);
  EXPECT_EQ(moved.accept().error(), "stopped");
  listener.stop();
}

// Default-made streams and listeners own no socket, so each call has to report a failure.
TEST(LoopbackSocket, ClosedStreamsAndListenersReportErrors) {
  LoopbackStream stream;
  EXPECT_FALSE(stream.is_open());
  EXPECT_FALSE(stream.send_all("x").ok());
  std::array<char, 4> buffer{};
  EXPECT_EQ(stream.read_some(buffer, 10ms).status, ReadStatus::Failed);
  LoopbackListener listener;
  EXPECT_FALSE(listener.accept(10ms).ok());
}

TEST(LoopbackSocket, ConnectGivesUpAfterItsTimeLimit) {
  // A listener that never accepts, with the smallest backlog: once its queue is full, Linux
  // drops further connection requests, so the next connect can only wait.
  auto listener = LoopbackListener::listen(0, 1);
  ASSERT_TRUE(listener.ok()) << listener.error();
  // Keeps the connected clients open while the queue fills up.
  std::vector<LoopbackStream> queued;
  for (int i = 0; i < 16; ++i) {
    const auto begun = Clock::now();
    auto client = connect_loopback(listener->port(), 300ms);
    const auto took = Clock::now() - begun;
    if (client.ok()) {
      queued.push_back(std::move(*client));
      continue;
    }
    EXPECT_LT(took, 5s);
    // Other systems must fail within a timer interval of the limit and say why; on Windows only
    // the failure and the upper bound are checked, as a full queue may be answered differently
    // there.
    if (!test::kWindows) {
      EXPECT_EQ(client.error(), "timed out");
      EXPECT_GE(took, 250ms);
    }
    return;
  }
  FAIL() << "16 connections were queued by a listener with a backlog of 1";
}

}  // namespace
}  // namespace tolvane::platform
