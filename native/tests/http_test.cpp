/*
 * Tests the HTTP layer from its URL and header helpers up to whole transfers against servers on
 * the local machine. A transfer test first registers handlers on a server, then calls the layer
 * through an agent that trusts the server's certificate, and finally compares the result with the
 * requests the server recorded. Failures are checked by their exact text or its beginning, because
 * the wording tells an unreachable host, a bad status and an unreadable body apart. The GitHub and
 * proxy tests use two servers each, to show which one a request or the token reaches.
 */
#include "native/http/http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "local_agent.h"
#include "testsupport/test_certificate.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace ts = testsupport;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(UrlHost, KeepsThePortAndDropsCredentials) {
  EXPECT_EQ(url_host("https://localhost:8443/a/b"), "localhost:8443");
  EXPECT_EQ(url_host("https://example.com"), "example.com");
  EXPECT_EQ(url_host("https://user:pw@example.com/x"), "example.com");
  // Text without a scheme comes back unchanged, so a message that names the host still has
  // something to show.
  EXPECT_EQ(url_host("no scheme here"), "no scheme here");
}

TEST(RedactUrl, RemovesTheUserNameAndPassword) {
  EXPECT_EQ(redact_url("https://user:pw@example.com/f?x=1"), "https://example.com/f?x=1");
  EXPECT_EQ(redact_url("https://token@example.com"), "https://example.com");
  // An @ after the first slash of the path is not the end of credentials and must stay.
  EXPECT_EQ(redact_url("https://example.com/a@b"), "https://example.com/a@b");
  EXPECT_EQ(redact_url("plain"), "plain");
}

TEST(HeaderRules, CountOnlyVisibleAsciiAndReadNumbersStrictly) {
  // A tab is allowed inside a value, but the two UTF-8 bytes of the accented letter make the whole
  // header count as absent. Of two headers with the same name the first wins.
  const HeaderList headers = {{"a", "v\tx"}, {"b", "caf\xC3\xA9"}, {"c", "1"}, {"c", "2"}};
  EXPECT_EQ(header_value(headers, "a"), "v\tx");
  EXPECT_FALSE(header_value(headers, "b"));
  EXPECT_EQ(header_value(headers, "c"), "1");
  EXPECT_FALSE(header_value(headers, "missing"));

  // The signed reader skips surrounding spaces and takes either sign, down to the smallest 64-bit
  // value.
  EXPECT_EQ(parse_header_integer(" -5 "), -5);
  EXPECT_EQ(parse_header_integer("+120"), 120);
  EXPECT_EQ(parse_header_integer("-9223372036854775808"), INT64_MIN);
  // 9223372036854775808 is one more than the largest signed value and is refused, not clamped. A
  // date is no number either, so callers need a fallback for that form of Retry-After.
  for (const char* bad : {"", "+", "-", "9223372036854775808", "1.5", "Wed, 21 Oct 2015 07:28:00 GMT"}) {
    EXPECT_FALSE(parse_header_integer(bad)) << bad;
  }
  // The unsigned reader is stricter: it allows a leading plus, but surrounding spaces make the
  // value invalid.
  EXPECT_EQ(parse_header_unsigned("+20000"), 20000u);
  EXPECT_EQ(parse_header_unsigned("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {" 20000", "20000 ", "-1", "+", "18446744073709551616", "0x10"}) {
    EXPECT_FALSE(parse_header_unsigned(bad)) << bad;
  }
}

struct RateCase {
  long status;
  HeaderList headers;
  GitHubAnswer expected;
};

TEST(ReadRateLimit, TellsRateLimitsFromRefusals) {
  constexpr std::int64_t now = 1000;
  using Limited = GitHubAnswer::RateLimited;
  // The clock reads 1000. A 403 counts as a rate limit only with a remaining count of 0 or a
  // Retry-After, while a 429 always does, with 60 seconds as the default. A reset at 1500 wins
  // over a Retry-After that ends at 1010, but a reset at 900 loses to it. A negative delay counts
  // as none, giving 1000, and a huge one stops at INT64_MAX. The remaining count is compared as
  // trimmed text, so "00" is not zero.
  const std::vector<RateCase> cases = {
      {403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "500"}}, {Limited{500}}},
      {403, {{"x-ratelimit-remaining", " 0 "}}, {Limited{std::nullopt}}},
      {403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1500"}, {"retry-after", "10"}}, {Limited{1500}}},
      {403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "900"}, {"retry-after", "10"}}, {Limited{1010}}},
      {403, {{"x-ratelimit-remaining", "00"}}, {GitHubAnswer::Error{"GitHub refused the request (HTTP 403)"}}},
      {403, {{"retry-after", "30"}}, {Limited{1030}}},
      {403, {}, {GitHubAnswer::Error{"GitHub refused the request (HTTP 403)"}}},
      {429, {{"retry-after", "-5"}}, {Limited{1000}}},
      {429, {{"retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"}}, {Limited{1060}}},
      {429, {}, {Limited{1060}}},
      {429, {{"retry-after", "9223372036854775807"}}, {Limited{INT64_MAX}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(read_rate_limit(cases[i].status, cases[i].headers, now), cases[i].expected) << i;
  }
}

// An HTTPS server with an agent that trusts it.
class HttpsTest : public ::testing::Test {
 protected:
  ts::TestServer server{ts::Scheme::Https};
  // Declared after the server, because members are initialised in order and this one needs the
  // server's CA file.
  HttpAgent agent = local_agent(server.ca_file());
};

TEST_F(HttpsTest, GetTextReadsTheBodyAndSendsTheUserAgent) {
  server.on("GET", "/sums", [](const ts::Request&) { return ts::text_answer("abc  setup.msi\n"); });
  const Result<std::optional<std::string>> text = get_text(agent, server.url("/sums"));
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(*text, std::optional<std::string>("abc  setup.msi\n"));
  // Stops the test here if nothing arrived, since the next line indexes the list.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("User-Agent"), "Tolvane/0.4.1");
}

TEST_F(HttpsTest, GetTextTellsMissingFilesFromOtherStatusesAndUnreadableBodies) {
  server.on("GET", "/error", [](const ts::Request&) { return ts::text_answer("oops", 500); });
  // The limit is inclusive: a body of kMaxTextBody bytes is returned, and one byte more makes it
  // unreadable.
  server.on("GET", "/huge", [](const ts::Request&) { return ts::text_answer(std::string(kMaxTextBody + 1, 'a')); });
  server.on("GET", "/limit", [](const ts::Request&) { return ts::text_answer(std::string(kMaxTextBody, 'a')); });
  // These two bytes are not valid UTF-8, so the body is refused as text although the status is
  // fine.
  server.on("GET", "/binary", [](const ts::Request&) { return ts::text_answer("\xFF\xFE"); });
  const std::string host = url_host(server.base_url());

  // No handler exists for this path. A missing file is a success without a value, which lets
  // callers tell it from a failed request.
  const Result<std::optional<std::string>> missing = get_text(agent, server.url("/missing"));
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(*missing);
  EXPECT_EQ(get_text(agent, server.url("/error")).error(), host + " answered HTTP 500");
  EXPECT_TRUE(get_text(agent, server.url("/huge")).error().starts_with("unreadable answer ("));
  EXPECT_TRUE(get_text(agent, server.url("/limit")).ok());
  EXPECT_TRUE(get_text(agent, server.url("/binary")).error().starts_with("unreadable answer ("));
}

// Copies of one agent serve many threads at once, as the install jobs and the refresh workers do;
// under ThreadSanitizer this shows any state curl or OpenSSL would share between them.
TEST_F(HttpsTest, ManyThreadsTransferAtOnceThroughCopiesOfOneAgent) {
  // The body repeats the last character of the request target, so a thread that received another
  // thread's answer would see the wrong letter.
  server.on("GET", "/part", [](const ts::Request& r) { return ts::text_answer(std::string(50'000, r.target.back())); });
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // The agent is copied and the index captured by value before the thread starts; a reference to
    // the loop variable would change under it.
    threads.emplace_back([&, copy = agent, t] {
      const char letter = static_cast<char>('a' + t);
      for (int i = 0; i < 8; ++i) {
        const Result<std::optional<std::string>> text = get_text(copy, server.url("/part?") + letter);
        // Threads only count good answers, and the check happens once after they have all joined.
        // The counter is atomic because six threads raise it.
        if (text && *text == std::optional<std::string>(std::string(50'000, letter))) ++good;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good.load(), 6 * 8);
}

// A plain HTTP server that keeps connections open between requests (the shared test server
// closes each after one answer) and notes the client port of each request.
class KeepAliveServer {
 public:
  KeepAliveServer() {
    server_.set_keep_alive_max_count(100);
    // An idle connection is closed after one second, so the two requests of a thread have to
    // follow each other closely to share one.
    server_.set_keep_alive_timeout(1);
    // Handlers run on the server's own threads, while the test reads the list from its thread,
    // hence the lock on both sides.
    server_.Get("/port", [this](const httplib::Request& request, httplib::Response& answer) {
      const std::lock_guard lock(mutex_);
      ports_.push_back(request.remote_port);
      answer.set_content("x", "text/plain");
    });
    // Binding before the listener thread starts makes the port known at once, and the system picks
    // a free one.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The loop below holds the constructor back until the server runs, so the first request of a
    // test cannot come too early.
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~KeepAliveServer() {
    // The listener returns from listen_after_bind only once the server is stopped, so joining
    // first would block for good.
    server_.stop();
    listener_.join();
  }
  // The handler and the listener thread hold this object's address, so it must stay where it was
  // built.
  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/port"; }
  // Returns a copy, so the caller can look through it without holding the lock.
  std::vector<int> ports() const {
    const std::lock_guard lock(mutex_);
    return ports_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
  mutable std::mutex mutex_;
  std::vector<int> ports_;
};

// A thread reuses its own open connection; another thread, even one that starts after the first
// is done with it, opens its own.
TEST(HttpConnections, AThreadReusesItsOwnConnectionButNeverAnotherThreads) {
  KeepAliveServer server;
  const HttpAgent agent = local_agent({});
  const auto two_requests_on_a_thread = [&] {
    // The worker is joined before the next one starts. The first connection is idle by then, and a
    // pool shared between threads would offer it to the second worker.
    std::thread worker([copy = agent, url = server.url()] {
      EXPECT_TRUE(get_text(copy, url).ok());
      EXPECT_TRUE(get_text(copy, url).ok());
    });
    worker.join();
  };
  two_requests_on_a_thread();
  two_requests_on_a_thread();
  const std::vector<int> ports = server.ports();
  ASSERT_EQ(ports.size(), 4u);
  // The client port identifies the connection: equal ports within a thread mean it was reused, and
  // a different port for the second thread means a new one.
  EXPECT_EQ(ports[0], ports[1]);
  EXPECT_EQ(ports[2], ports[3]);
  EXPECT_NE(ports[1], ports[2]);
}

TEST_F(HttpsTest, GetBoundedAcceptsExactlyTheLimit) {
  server.on("GET", "/exact", [](const ts::Request&) { return ts::text_answer(std::string(16384, 'x')); });
  server.on("GET", "/over", [](const ts::Request&) { return ts::text_answer(std::string(16385, 'x')); });
  // Without a Content-Length the size cannot be known in advance, so the limit has to be noticed
  // while the body is read.
  server.on("GET", "/unsized", [](const ts::Request&) {
    ts::Answer answer = ts::text_answer(std::string(16385, 'x'));
    answer.content_length = false;
    return answer;
  });
  // One message serves both ways of finding the excess, by the declared length and by counting.
  const std::string too_long = url_host(server.base_url()) + " sent more than 16384 bytes";

  const Result<std::optional<std::string>> exact = get_bounded(agent, server.url("/exact"), 16384);
  ASSERT_TRUE(exact.ok()) << exact.error();
  EXPECT_EQ(exact->value().size(), 16384u);
  EXPECT_EQ(get_bounded(agent, server.url("/over"), 16384).error(), too_long);
  EXPECT_EQ(get_bounded(agent, server.url("/unsized"), 16384).error(), too_long);
  const Result<std::optional<std::string>> missing = get_bounded(agent, server.url("/nothing"), 16384);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(*missing);
}

TEST_F(HttpsTest, GetBoundedRefusesADeclaredOversizeBodyWithoutReadingIt) {
  // The server declares 20000 bytes and then stalls for ten seconds before the first of them. An
  // error within five seconds can only come from the declared length.
  server.on("GET", "/declared", [](const ts::Request&) {
    return ts::stalled_after(ts::text_answer(std::string(20000, 'x')), 0, milliseconds(10000));
  });
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(get_bounded(agent, server.url("/declared"), 16384).error(),
            url_host(server.base_url()) + " sent more than 16384 bytes");
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
}

TEST_F(HttpsTest, GetBoundedCountsTheDecodedSizeOfCompressedBodies) {
  // A run of 100000 equal characters shrinks to far less than 1000 bytes, so a count of the bytes
  // on the wire would let it pass.
  const std::string plain(100000, '0');
  // A copy: a server thread may still be answering when the test's own variables are gone.
  server.on("GET", "/bomb", [plain](const ts::Request&) { return ts::gzip_answer(plain); });
  server.on("GET", "/small", [](const ts::Request&) { return ts::gzip_answer("{\"ok\":true}"); });

  EXPECT_EQ(get_bounded(agent, server.url("/bomb"), 1000).error(),
            url_host(server.base_url()) + " sent more than 1000 bytes");
  const Result<std::optional<std::string>> small = get_bounded(agent, server.url("/small"), 1000);
  ASSERT_TRUE(small.ok()) << small.error();
  EXPECT_EQ(*small, std::optional<std::string>("{\"ok\":true}"));
  // With the limit set to exactly the decoded size the same body is accepted, so the refusal above
  // was about size and not about the encoding.
  const Result<std::optional<std::string>> whole = get_bounded(agent, server.url("/bomb"), plain.size());
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(**whole, plain);
}

TEST_F(HttpsTest, GetJsonKeepsRetryAfterAndFlagsTooManyRequests) {
  server.on("GET", "/feed", [](const ts::Request&) { return ts::gzip_answer("{\"release_info\":[]}"); });
  // A delay in seconds is kept with the failure for any later back-off. The last field is set for
  // 429 alone, so a 503 leaves it false even with a Retry-After.
  server.on("GET", "/busy", [](const ts::Request&) {
    ts::Answer answer = ts::text_answer("busy", 503);
    answer.headers.emplace_back("Retry-After", "120");
    return answer;
  });
  server.on("GET", "/slow-down", [](const ts::Request&) { return ts::text_answer("no", 429); });
  const std::string host = url_host(server.base_url());

  // The answer is compressed, so equality with the plain text also shows that it was decoded.
  EXPECT_EQ(get_json(agent, server.url("/feed")), FeedResult(std::string("{\"release_info\":[]}")));
  EXPECT_EQ(server.requests()[0].header("Accept"), "application/json");
  EXPECT_EQ(get_json(agent, server.url("/busy")), FeedResult(FeedFailure{host + " answered HTTP 503", 120, false}));
  EXPECT_EQ(get_json(agent, server.url("/slow-down")),
            FeedResult(FeedFailure{host + " answered HTTP 429", std::nullopt, true}));
}

TEST_F(HttpsTest, RedirectsAreFollowedOutsideCatalogModeUpToTheLimit) {
  server.on("GET", "/moved", [](const ts::Request&) { return ts::redirect_answer(302, "/here"); });
  server.on("GET", "/here", [](const ts::Request&) { return ts::text_answer("here"); });
  // Serves the paths without a handler of their own; /moved and /here keep theirs. Dropping the
  // six characters of "/loop/" leaves the number.
  server.on_any([](const ts::Request& request) {
    // /loop/N redirects to /loop/N+1 for ever.
    const int n = std::stoi(request.path.substr(6));
    return ts::redirect_answer(302, "/loop/" + std::to_string(n + 1));
  });
  const Result<std::optional<std::string>> followed = get_text(agent, server.url("/moved"));
  ASSERT_TRUE(followed.ok()) << followed.error();
  EXPECT_EQ(*followed, std::optional<std::string>("here"));

  // Forgets the two requests made for /moved, so that the count below covers the loop alone.
  server.clear_requests();
  // When the redirects run out, the last redirect answer is reported like any other unexpected
  // status.
  EXPECT_EQ(get_text(agent, server.url("/loop/0")).error(), url_host(server.base_url()) + " answered HTTP 302");
  EXPECT_EQ(server.requests().size(), 11u);  // the first request and ten redirects
}

TEST_F(HttpsTest, CatalogModeHandsRedirectsBackToTheCaller) {
  const HttpAgent catalog = local_agent(server.ca_file(), true);
  server.on("GET", "/moved", [](const ts::Request&) { return ts::redirect_answer(301, "/here"); });
  EXPECT_EQ(get_text(catalog, server.url("/moved")).error(), url_host(server.base_url()) + " answered HTTP 301");
  // A single request shows that the target was not fetched. The caller sees the 301 as an error
  // with its status.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpsTest, ResolveLatestRedirectReadsTheLocationWithoutFollowingIt) {
  server.on("GET", "/latest", [](const ts::Request&) {
    // Names under .invalid never resolve, so an attempt to follow this address would fail instead
    // of returning it.
    return ts::redirect_answer(302, "https://example.invalid/o/r/releases/tag/v1.2.0");
  });
  // A redirect without a Location header gives no value, just as a missing page does.
  server.on("GET", "/bare", [](const ts::Request&) { return ts::text_answer("", 302); });
  server.on("GET", "/page", [](const ts::Request&) { return ts::text_answer("page"); });

  const Result<std::optional<std::string>> target = resolve_latest_redirect(agent, server.url("/latest"));
  ASSERT_TRUE(target.ok()) << target.error();
  EXPECT_EQ(*target, std::optional<std::string>("https://example.invalid/o/r/releases/tag/v1.2.0"));
  // The request is a HEAD, because the headers alone hold the target; the test server answers it
  // from the GET handler.
  EXPECT_EQ(server.requests()[0].method, "HEAD");
  // The star takes the optional out of the result, so this checks for success without an address,
  // not for an error.
  EXPECT_FALSE(*resolve_latest_redirect(agent, server.url("/bare")));
  EXPECT_FALSE(*resolve_latest_redirect(agent, server.url("/missing")));
  // A plain page is an error here, since it means the address did not redirect at all.
  EXPECT_EQ(resolve_latest_redirect(agent, server.url("/page")).error(),
            url_host(server.base_url()) + " answered HTTP 200");
}

TEST_F(HttpsTest, AStalledAnswerEndsAtTheTimeLimit) {
  // Replaces only the general client, the one get_text uses, with a copy whose total limit is 500
  // milliseconds instead of 20 seconds.
  agent.general_agent = adjusted(agent.general_agent, [](HttpClientConfig& c) { c.total_limit = milliseconds(500); });
  server.on("GET", "/slow-head", [](const ts::Request&) {
    ts::Answer answer = ts::text_answer("late");
    answer.head_delay = milliseconds(5000);
    return answer;
  });
  // Ten of the 1000 bytes arrive before the stall, so the status and headers are already in when
  // the limit strikes.
  server.on("GET", "/stalled-body", [](const ts::Request&) {
    return ts::stalled_after(ts::text_answer(std::string(1000, 'x')), 10, milliseconds(5000));
  });
  const std::string host = url_host(server.base_url());

  Clock::time_point start = Clock::now();
  // The same limit gives two messages: without any answer the host counts as not reached, and
  // after the headers the body counts as unreadable.
  EXPECT_TRUE(get_text(agent, server.url("/slow-head")).error().starts_with("couldn't reach " + host + " ("));
  // Three seconds lies between the limit of half a second and the five-second stall, which leaves
  // room for a slow machine.
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  start = Clock::now();
  EXPECT_TRUE(get_text(agent, server.url("/stalled-body")).error().starts_with("unreadable answer ("));
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
}

TEST(HttpTls, ACertificateTheClientDoesNotTrustIsRefused) {
  ts::TestServer server(ts::Scheme::Https);
  server.on("GET", "/x", [](const ts::Request&) { return ts::text_answer("secret"); });
  // The client trusts another test authority: with no CA file at all it would fall back on the
  // system's store, which refuses an unknown authority on Windows but not under Wine.
  const ts::TestCertificate other_authority;
  const HttpAgent untrusting = local_agent(other_authority.ca_file());
  const Result<std::optional<std::string>> text = get_text(untrusting, server.url("/x"));
  ASSERT_FALSE(text.ok());
  // A failed TLS handshake is reported like a host that could not be reached, with the library's
  // reason in the brackets.
  EXPECT_TRUE(text.error().starts_with("couldn't reach " + url_host(server.base_url()) + " (")) << text.error();
  // OpenSSL says "certificate"; Schannel names the failed call, "CertGetCertificateChain".
  std::string reason = text.error();
  // The parameter is an unsigned char because tolower is undefined for negative values, which a
  // plain char may hold.
  std::transform(reason.begin(), reason.end(), reason.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_NE(reason.find("certificate"), std::string::npos) << text.error();
  // The handshake fails before any HTTP is sent, so the server must not have seen the request.
  EXPECT_TRUE(server.requests().empty());
}

// Two HTTPS servers: one stands for the GitHub API host, the other for any other host.
class GitHubTest : public ::testing::Test {
 protected:
  // The body runs after all members exist, so it can use the address of the server declared
  // further down. The slash ends the host part of the base, which the token check relies on.
  GitHubTest() {
    agent.github_token = "tok";
    agent.github_api_base = api.base_url() + "/";
  }

  // Both servers present the same certificate, so one CA file lets the agent trust either and a
  // refused handshake cannot hide where the token went.
  std::shared_ptr<const ts::TestCertificate> certificate = std::make_shared<ts::TestCertificate>();
  // Before `api`, so that it outlives it: an API handler may still be answering with its address.
  ts::TestServer elsewhere{certificate};
  ts::TestServer api{certificate};
  HttpAgent agent = local_agent(certificate->ca_file());
};

TEST_F(GitHubTest, SendsTheTokenAndApiHeadersToTheApiHost) {
  api.on("GET", "/repos/o/r/releases/latest", [](const ts::Request&) {
    ts::Answer answer = ts::text_answer("{\"tag_name\":\"v1\"}");
    answer.headers.emplace_back("ETag", "W/\"abc\"");
    return answer;
  });
  // The tag passed in is the one remembered from an earlier answer and goes out as If-None-Match;
  // the tag in the result is the new one.
  const GitHubAnswer answer = github_request(agent, api.url("/repos/o/r/releases/latest"), "W/\"old\"");
  const GitHubAnswer expected{GitHubAnswer::Fresh{"{\"tag_name\":\"v1\"}", "W/\"abc\""}};
  EXPECT_EQ(answer, expected);
  const ts::Request request = api.requests().at(0);
  EXPECT_EQ(request.header("Authorization"), "Bearer tok");
  EXPECT_EQ(request.header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(request.header("X-GitHub-Api-Version"), "2022-11-28");
  EXPECT_EQ(request.header("If-None-Match"), "W/\"old\"");
}

TEST_F(GitHubTest, ARedirectToAnotherHostCarriesNoToken) {
  api.on("GET", "/repos/o/r/releases/latest",
         [&](const ts::Request&) { return ts::redirect_answer(307, elsewhere.url("/moved")); });
  elsewhere.on("GET", "/moved", [](const ts::Request&) { return ts::text_answer("{}"); });
  const GitHubAnswer expected{GitHubAnswer::Fresh{"{}", std::nullopt}};
  EXPECT_EQ(github_request(agent, api.url("/repos/o/r/releases/latest"), std::nullopt), expected);
  EXPECT_EQ(api.requests().at(0).header("Authorization"), "Bearer tok");
  // The redirect has to be followed for the next check to mean anything, so the test stops here if
  // the second server saw nothing.
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  EXPECT_FALSE(elsewhere.requests()[0].has_header("Authorization"));
  // The other headers of the request still travel.
  EXPECT_EQ(elsewhere.requests()[0].header("Accept"), "application/vnd.github+json");
}

TEST_F(GitHubTest, OtherHostsAndPlainHttpNeverGetTheToken) {
  elsewhere.on("GET", "/o/r", [](const ts::Request&) { return ts::text_answer("{}"); });
  (void)github_request(agent, elsewhere.url("/o/r"), std::nullopt);
  EXPECT_FALSE(elsewhere.requests().at(0).has_header("Authorization"));

  ts::TestServer plain(ts::Scheme::Http);
  plain.on("GET", "/repos/o/r", [](const ts::Request&) { return ts::text_answer("{}"); });
  // This copy treats the plain server as its API host, so the address matches and only the missing
  // TLS can hold the token back.
  HttpAgent http_api = agent;
  http_api.github_api_base = plain.base_url() + "/";
  (void)github_request(http_api, plain.url("/repos/o/r"), std::nullopt);
  EXPECT_FALSE(plain.requests().at(0).has_header("Authorization"));

  // A prefix of the API address that is not followed by its slash is another host.
  api.on("GET", "/", [](const ts::Request&) { return ts::text_answer("{}"); });
  (void)github_request(agent, api.base_url(), std::nullopt);
  // This test sent nothing to the API server before, so the first recorded request is the one
  // above.
  EXPECT_FALSE(api.requests().at(0).has_header("Authorization"));
}

TEST_F(GitHubTest, TurnsStatusesIntoAnswers) {
  api.on("GET", "/304", [](const ts::Request&) { return ts::text_answer("", 304); });
  api.on("GET", "/403", [](const ts::Request&) {
    ts::Answer answer = ts::text_answer("limited", 403);
    // Assigning the list replaces the headers the helper set, leaving the two that describe the
    // limit.
    answer.headers = {{"X-RateLimit-Remaining", "0"}, {"X-RateLimit-Reset", "1700000000"}};
    return answer;
  });
  api.on("GET", "/500", [](const ts::Request&) { return ts::text_answer("", 500); });
  api.on("GET", "/huge", [](const ts::Request&) { return ts::text_answer(std::string(kMaxTextBody + 1, 'a')); });

  // Only a 304 means that the stored copy is still good, so it must not turn into an error or an
  // empty fresh answer.
  EXPECT_EQ(github_request(agent, api.url("/304"), "x"), GitHubAnswer{GitHubAnswer::NotModified{}});
  EXPECT_EQ(github_request(agent, api.url("/404"), std::nullopt), GitHubAnswer{GitHubAnswer::NotFound{}});
  EXPECT_EQ(github_request(agent, api.url("/403"), std::nullopt), GitHubAnswer{GitHubAnswer::RateLimited{1700000000}});
  EXPECT_EQ(github_request(agent, api.url("/500"), std::nullopt),
            GitHubAnswer{GitHubAnswer::Error{"GitHub answered HTTP 500"}});
  const GitHubAnswer huge = github_request(agent, api.url("/huge"), std::nullopt);
  // Checked first, because std::get throws when the variant holds another alternative.
  ASSERT_TRUE(std::holds_alternative<GitHubAnswer::Error>(huge.value));
  EXPECT_TRUE(std::get<GitHubAnswer::Error>(huge.value).message.starts_with("unreadable answer from GitHub ("));
}

TEST(HttpProxy, RequestsGoThroughTheConfiguredProxyUnlessBypassed) {
  ts::TestServer proxy(ts::Scheme::Http);
  // The proxy answers each request itself and forwards nothing, so its text proves which way a
  // request went.
  proxy.on_any([](const ts::Request&) { return ts::text_answer("via proxy"); });
  ts::TestServer direct(ts::Scheme::Http);
  direct.on("GET", "/x", [](const ts::Request&) { return ts::text_answer("direct"); });

  HttpAgent agent = local_agent({});
  agent.general_agent = adjusted(agent.general_agent, [&](HttpClientConfig& c) {
    c.proxy = Proxy{ProxyProtocol::Http, "127.0.0.1", static_cast<std::uint16_t>(proxy.port()), "", "", {}};
  });
  // The name cannot be resolved, so this succeeds only if the client leaves the look-up to the
  // proxy.
  const Result<std::optional<std::string>> proxied = get_text(agent, "http://files.tolvane.invalid/setup.msi");
  ASSERT_TRUE(proxied.ok()) << proxied.error();
  EXPECT_EQ(*proxied, std::optional<std::string>("via proxy"));
  ASSERT_EQ(proxy.requests().size(), 1u);
  // The Host header names the target and not the proxy, as the proxy needs it to know where the
  // request is meant to go.
  EXPECT_EQ(proxy.requests()[0].header("Host"), "files.tolvane.invalid");

  // Builds on the client changed above, so the proxy is set and only its bypass list changes. The
  // direct server runs on the listed address.
  agent.general_agent = adjusted(agent.general_agent, [](HttpClientConfig& c) { c.proxy->bypass = {"127.0.0.1"}; });
  EXPECT_EQ(*get_text(agent, direct.url("/x")), std::optional<std::string>("direct"));
  // The count stays at one: the bypassed request did not touch the proxy.
  EXPECT_EQ(proxy.requests().size(), 1u);
}

}  // namespace
}  // namespace tolvane::native
