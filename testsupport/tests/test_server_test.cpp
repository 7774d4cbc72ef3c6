/*
 * Runs a local HTTP server against a real curl client and checks what arrives on the wire. Each
 * test registers handlers that return an Answer, fetches a URL, and compares the result, and in
 * places the server's request log, with what the handler asked for. Helpers wrap an answer to make
 * it gzipped, ranged, cut off, slow or stalled, so that download code can meet those conditions on
 * demand. The timing tests also require stop() to return quickly while answers are still waiting.
 */
#include "testsupport/test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "curl_fetch.h"

namespace tolvane::testsupport {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The pattern makes a slice from the wrong offset visible: byte 0 is 'a' and byte 400 is 'k',
// since 400 % 26 is 10. Offsets a multiple of 26 apart look the same.
std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>('a' + i % 26);
  }
  return bytes;
}

// Uses the steady clock, so a change of the system time can't disturb the result. The cast drops
// fractions of a millisecond, which makes lower bounds slightly stricter and upper bounds slightly
// looser.
template <typename F>
std::chrono::milliseconds time_of(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(TestServer, AnswersWithTheHandlersStatusHeadersAndBody) {
  TestServer server;
  server.on("GET", "/feed", [](const Request&) {
    Answer answer = text_answer("{\"ok\":true}", 200, "application/json");
    answer.headers.emplace_back("ETag", "\"v1\"");
    return answer;
  });
  server.on("GET", "/limited", [](const Request&) {
    return Answer{.status = 429, .headers = {{"Retry-After", "120"}}, .body = "slow down"};
  });
  server.on("GET", "/unchanged", [](const Request&) { return Answer{.status = 304}; });

  EXPECT_EQ(server.base_url(), "http://127.0.0.1:" + std::to_string(server.port()));
  const Fetched feed = fetch(server.url("/feed"));
  ASSERT_EQ(feed.code, CURLE_OK);
  EXPECT_EQ(feed.status, 200);
  EXPECT_EQ(feed.body, "{\"ok\":true}");
  EXPECT_EQ(feed.header("Content-Type"), "application/json");
  EXPECT_EQ(feed.header("ETag"), "\"v1\"");
  EXPECT_EQ(feed.header("Content-Length"), "11");

  const Fetched limited = fetch(server.url("/limited"));
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.header("Retry-After"), "120");
  EXPECT_EQ(limited.body, "slow down");

  const Fetched unchanged = fetch(server.url("/unchanged"));
  // A 304 has no body, so a clean finish also shows that the client was not left waiting for one.
  EXPECT_EQ(unchanged.code, CURLE_OK);
  EXPECT_EQ(unchanged.status, 304);
  EXPECT_EQ(unchanged.body, "");

  const Fetched missing = fetch(server.url("/nothing-here"));
  EXPECT_EQ(missing.status, 404);
}

TEST(TestServer, RoutesByMethodAndPathWithHeadFallingBackToGetAndACatchAll) {
  TestServer server;
  server.on("GET", "/item", [](const Request&) { return text_answer("got"); });
  server.on("POST", "/item", [](const Request& r) { return text_answer("posted " + r.body, 201); });
  // The catch-all gets only what no route matches: /item keeps its own handlers although this one
  // is registered after them.
  server.on_any([](const Request& r) { return text_answer("any " + r.method + " " + r.path); });

  EXPECT_EQ(fetch(server.url("/item")).body, "got");
  const Fetched posted = fetch(server.url("/item"), {.post = "x=1"});
  EXPECT_EQ(posted.status, 201);
  EXPECT_EQ(posted.body, "posted x=1");

  // No HEAD handler exists for /item, so the GET handler answers. Its body "got" is held back, but
  // its length of 3 is still announced.
  const Fetched head = fetch(server.url("/item"), {.head = true});
  EXPECT_EQ(head.code, CURLE_OK);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("Content-Length"), "3");

  EXPECT_EQ(fetch(server.url("/other/place?q=1")).body, "any GET /other/place");

  // A later registration replaces the earlier one.
  server.on("GET", "/item", [](const Request&) { return text_answer("replaced"); });
  EXPECT_EQ(fetch(server.url("/item")).body, "replaced");
}

TEST(TestServer, LogsEveryRequestWithItsHeaders) {
  TestServer server;
  server.on_any([](const Request&) { return Answer{.status = 204}; });

  fetch(server.url("/api/repos?page=2"), {.headers = {"Authorization: Bearer secret", "Accept: application/json"}});
  fetch(server.url("/download"), {.headers = {"Accept-Encoding: identity"}});
  fetch(server.url("/form"), {.post = "a=b"});

  const std::vector<Request> log = server.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/api/repos");
  // The target keeps the query string, while the path, which routes are matched on, ends before
  // the question mark.
  EXPECT_EQ(log[0].target, "/api/repos?page=2");
  // Sent as "Authorization" and asked for in lower case: the lookup ignores case, as HTTP header
  // names do.
  EXPECT_EQ(log[0].header("authorization"), "Bearer secret");
  EXPECT_EQ(log[0].header("Accept"), "application/json");
  EXPECT_FALSE(log[1].has_header("Authorization"));
  EXPECT_EQ(log[1].header("Accept-Encoding"), "identity");
  EXPECT_EQ(log[2].method, "POST");
  EXPECT_EQ(log[2].body, "a=b");
  // Only what the client sent: no address entries of the server library.
  for (const Request& request : log) {
    EXPECT_FALSE(request.has_header("REMOTE_ADDR"));
    EXPECT_FALSE(request.has_header("LOCAL_PORT"));
  }

  server.clear_requests();
  EXPECT_TRUE(server.requests().empty());
}

TEST(TestServer, RedirectsCanBeFollowedOrSeen) {
  TestServer server;
  // The handler needs the server's own address, which includes a port known only at run time, so
  // it captures the server by reference.
  server.on("GET", "/latest", [&](const Request&) { return redirect_answer(302, server.url("/v2")); });
  server.on("GET", "/v2", [](const Request&) { return text_answer("release 2"); });

  const Fetched seen = fetch(server.url("/latest"));
  EXPECT_EQ(seen.status, 302);
  EXPECT_EQ(seen.header("Location"), server.url("/v2"));

  const Fetched followed = fetch(server.url("/latest"), {.follow_redirects = true});
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "release 2");
  // The first fetch logged one request and the followed one two, so index 2 is the request that
  // the redirect caused.
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.requests()[2].path, "/v2");
}

TEST(TestServer, GzipAnswerIsDecodedByTheClientAndSentAsIsOtherwise) {
  TestServer server;
  const std::string plain = std::string(5000, 'x') + "end";
  server.on("GET", "/feed.json", [plain](const Request&) { return gzip_answer(plain); });

  const Fetched decoded = fetch(server.url("/feed.json"), {.decode = true});
  ASSERT_EQ(decoded.code, CURLE_OK);
  EXPECT_EQ(decoded.body, plain);
  EXPECT_EQ(decoded.header("Content-Encoding"), "gzip");

  // Neither compressed again nor unpacked by the server, whatever the client accepts.
  const Fetched raw = fetch(server.url("/feed.json"));
  // Stops the test here if the body is too short, because the next checks index its first two
  // bytes. They are the mark that opens a gzip stream, so the body arrived still packed.
  ASSERT_GE(raw.body.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(raw.body[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(raw.body[1]), 0x8b);
  EXPECT_LT(raw.body.size(), plain.size() / 10);
  EXPECT_EQ(raw.header("Content-Length"), std::to_string(raw.body.size()));
}

TEST(TestServer, PlainAnswersAreNeitherCutToTheRangeNorCompressed) {
  TestServer server;
  const std::string text = "a text that a server ignoring Range sends whole";
  server.on("GET", "/whole.txt", [text](const Request&) { return text_answer(text); });

  // Asking for gzip through a plain header, not through decode, leaves curl's unpacking off, so a
  // body compressed by the server would fail the comparison below.
  const Fetched fetched = fetch(server.url("/whole.txt"), {.headers = {"Accept-Encoding: gzip"}, .range = "5-"});
  EXPECT_EQ(fetched.status, 200);
  EXPECT_EQ(fetched.body, text);
  EXPECT_EQ(fetched.header("Content-Encoding"), "");
  EXPECT_EQ(fetched.header("Content-Range"), "");
}

TEST(TestServer, FileAnswerHonoursOneByteRange) {
  TestServer server;
  const std::string file = numbered_bytes(100);
  server.on("GET", "/setup.msi", [file](const Request& request) { return file_answer(request, file); });

  // Each case holds a range without its "bytes=" prefix and the answer expected. Both ends are
  // inclusive, so 10-19 is ten bytes; an end past the file is clipped, so 90-500 stops at 99; -5
  // means the last five bytes. 100- starts just past the last index, 99, so nothing can be sent
  // and the answer is 416.
  struct Case {
    std::string range;
    long status;
    std::string content_range;
    std::string body;
  };
  const Case cases[] = {
      {"", 200, "", file},
      {"10-", 206, "bytes 10-99/100", file.substr(10)},
      {"10-19", 206, "bytes 10-19/100", file.substr(10, 10)},
      {"90-500", 206, "bytes 90-99/100", file.substr(90)},
      {"-5", 206, "bytes 95-99/100", file.substr(95)},
      {"99-", 206, "bytes 99-99/100", file.substr(99)},
      {"100-", 416, "bytes */100", ""},
      {"0-0,5-6", 200, "", file},  // several ranges: the whole file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("range " + c.range);
    const Fetched fetched = fetch(server.url("/setup.msi"), {.range = c.range});
    EXPECT_EQ(fetched.code, CURLE_OK);
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_EQ(fetched.header("Content-Range"), c.content_range);
    EXPECT_EQ(fetched.body, c.body);
    // The length of a 416 answer is left open; only its status, Content-Range and empty body are
    // fixed.
    if (c.status != 416) {
      EXPECT_EQ(fetched.header("Content-Length"), std::to_string(c.body.size()));
    }
  }
  // The server is new and the cases run in order, so entry 1 is the second case.
  EXPECT_EQ(server.requests()[1].header("Range"), "bytes=10-");
}

TEST(TestServer, AnswerWithoutLengthEndsWhenTheConnectionCloses) {
  TestServer server;
  server.on("GET", "/stream", [](const Request&) {
    Answer answer = text_answer("no length given");
    // Without a length the client can't tell a cut from a proper end. That is why the test of
    // dropped connections checks that its answer announces one.
    answer.content_length = false;
    return answer;
  });
  const Fetched fetched = fetch(server.url("/stream"));
  EXPECT_EQ(fetched.code, CURLE_OK);
  EXPECT_EQ(fetched.body, "no length given");
  EXPECT_EQ(fetched.header("Content-Length"), "");
}

TEST(TestServer, DroppedConnectionIsAPartialTransfer) {
  TestServer server;
  const std::string file = numbered_bytes(1000);
  server.on("GET", "/setup.msi",
            [file](const Request& request) { return dropped_after(file_answer(request, file), 400); });

  const Fetched first = fetch(server.url("/setup.msi"));
  EXPECT_EQ(first.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.header("Content-Length"), "1000");
  EXPECT_EQ(first.body, file.substr(0, 400));

  // Resuming where the first attempt ended: the cut counts from the start of this answer's body.
  const Fetched second = fetch(server.url("/setup.msi"), {.range = "400-"});
  // The range leaves 600 bytes, of which 400 are sent, so this transfer is cut too; it delivers
  // bytes 400 to 799 of the file.
  EXPECT_EQ(second.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(second.status, 206);
  EXPECT_EQ(second.body, file.substr(400, 400));

  // Dropped before any body byte.
  server.on("GET", "/empty-handed", [file](const Request&) { return dropped_after(text_answer(file), 0); });
  const Fetched none = fetch(server.url("/empty-handed"));
  EXPECT_EQ(none.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(none.body, "");
}

TEST(TestServer, SlowBodyArrivesInPiecesOverTime) {
  TestServer server;
  const std::string body = numbered_bytes(50);
  server.on("GET", "/slow", [body](const Request&) { return sent_slowly(text_answer(body), 10, 40ms); });

  Fetched fetched;
  const auto took = time_of([&] { fetched = fetch(server.url("/slow")); });
  ASSERT_EQ(fetched.code, CURLE_OK);
  EXPECT_EQ(fetched.body, body);
  EXPECT_GE(took, 4 * 40ms);  // four pauses between five pieces
  // Only two are required, not five, because the network may join neighbouring pieces before the
  // client reads them.
  EXPECT_GE(fetched.pieces, 2);
}

TEST(TestServer, StallEndedByTheClientsTimeOutThenStopIsQuick) {
  TestServer server;
  const std::string body = numbered_bytes(100);
  server.on("GET", "/stall", [body](const Request&) { return stalled_after(text_answer(body), 30); });

  Fetched fetched;
  const auto took = time_of([&] { fetched = fetch(server.url("/stall"), {.timeout_ms = 300}); });
  EXPECT_EQ(fetched.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(fetched.status, 200);
  EXPECT_EQ(fetched.body, body.substr(0, 30));
  EXPECT_LT(took, 3s);

  // The client has given up, but the server may still be holding the stalled answer; stop() must
  // not sit that wait out.
  EXPECT_LT(time_of([&] { server.stop(); }), 1s);
}

TEST(TestServer, StopEndsStallsInFlight) {
  TestServer server;
  // The three routes cover three different waits: a stall inside the body, a delay before the
  // head, and pauses between pieces. Left alone, the last would take about 99 seconds for its 100
  // single bytes.
  server.on("GET", "/stall-body", [](const Request&) { return stalled_after(text_answer(numbered_bytes(100)), 10); });
  server.on("GET", "/stall-head", [](const Request&) { return Answer{.head_delay = 30s}; });
  server.on("GET", "/slow", [](const Request&) { return sent_slowly(text_answer(numbered_bytes(100)), 1, 1s); });

  std::vector<std::future<Fetched>> clients;
  for (const char* path : {"/stall-body", "/stall-head", "/slow"}) {
    clients.push_back(
        std::async(std::launch::async, [&server, path] { return fetch(server.url(path), {.timeout_ms = 20000}); }));
  }
  const auto deadline = Clock::now() + 5s;
  // Stopping before all three requests have arrived would not test stalls in flight. The deadline
  // turns a lost request into a failed assertion instead of an endless loop.
  while (server.requests().size() < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(server.requests().size(), 3u);
  std::this_thread::sleep_for(50ms);  // let the answers reach their waits

  EXPECT_LT(time_of([&] { server.stop(); }), 1s);
  for (auto& client : clients) {
    ASSERT_EQ(client.wait_for(2s), std::future_status::ready);
    // The exact code is left open, since the clients are interrupted at different points: one
    // before any head, the others within a body.
    EXPECT_NE(client.get().code, CURLE_OK);
  }
}

TEST(TestServer, HeadDelayHoldsTheAnswerBack) {
  TestServer server;
  server.on("GET", "/late", [](const Request&) {
    Answer answer = text_answer("late");
    answer.head_delay = 150ms;
    return answer;
  });
  const Fetched timed_out = fetch(server.url("/late"), {.timeout_ms = 50});
  EXPECT_EQ(timed_out.code, CURLE_OPERATION_TIMEDOUT);
  // No status line had arrived when the client gave up, so the status is still 0; in the stalled
  // body above it was already 200.
  EXPECT_EQ(timed_out.status, 0);

  Fetched waited;
  EXPECT_GE(time_of([&] { waited = fetch(server.url("/late")); }), 150ms);
  EXPECT_EQ(waited.body, "late");
}

TEST(TestServer, HandlesConcurrentRequests) {
  TestServer server;
  // An atomic can't be copied into the handler, so both sides share one through a pointer. It has
  // to be atomic because handlers may run on several threads at once.
  auto calls = std::make_shared<std::atomic<int>>(0);
  server.on("GET", "/count", [calls](const Request&) {
    ++*calls;
    // Ten bytes in pieces of five give one 20 ms pause, which makes the six requests likely to
    // overlap.
    return sent_slowly(text_answer("0123456789"), 5, 20ms);
  });
  std::vector<std::future<Fetched>> clients;
  for (int i = 0; i < 6; ++i) {
    clients.push_back(std::async(std::launch::async, [&] { return fetch(server.url("/count")); }));
  }
  // Waiting for every client first means that the counts below are read after all six answers were
  // received.
  for (auto& client : clients) {
    EXPECT_EQ(client.get().body, "0123456789");
  }
  EXPECT_EQ(calls->load(), 6);
  EXPECT_EQ(server.requests().size(), 6u);
}

TEST(TestServer, EachServerHasItsOwnPort) {
  TestServer first;
  TestServer second;
  EXPECT_GT(first.port(), 0);
  EXPECT_NE(first.port(), second.port());
  // Created without arguments, the server speaks plain HTTP, so it has no CA file to name.
  EXPECT_TRUE(first.ca_file().empty());
}

}  // namespace
}  // namespace tolvane::testsupport
