/*
 * Tests the file download end to end against a local server, over both HTTP and HTTPS. Each test
 * scripts the server's answers, often a broken one first and a good one after, then compares the
 * result, the file and its partial, the requests received, the progress reports and the log. A
 * partial file on disk decides where the next request starts, and the shared control value lets a
 * test pause or cancel from outside. Waits between attempts run on a fake clock and take no real
 * time, while network limits and stalls still do.
 */
#include "native/download/download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "local_agent.h"
#include "testsupport/file_times.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_certificate.h"
#include "testsupport/test_server.h"
#include "testsupport/wine.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
using std::chrono::milliseconds;
using std::chrono::seconds;
using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kHttpLog = "brindle_launcher_native::http";
// The SHA-256 of zero bytes. It serves tests whose download ends before any digest is compared, so
// its value doesn't affect them.
constexpr char kEmptySha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Uses the same hashing function as the download, so on its own it couldn't reveal a wrong digest;
// DigestsAndDiscards pins that function to the known digest of "abc".
std::string sha256_of(std::string_view bytes) {
  ts::TempDir dir;
  write_file(dir / "f", bytes);
  return *sha256_file_hex(dir / "f");
}

// A file of `size` bytes that is not the same byte over and over.
std::string file_content(std::size_t size) {
  std::string content(size, '\0');
  // i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern. Byte 0 is 0, but byte
  // 256 is (1792 + 1) & 0xFF = 1. A piece written at the wrong offset therefore changes the
  // content and the digest.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return content;
}

// A clock whose sleeps pass at once: time moves only when the download waits.
class FakeClock final : public DownloadClock {
 public:
  SteadyClock::time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_for(milliseconds duration) const override {
    std::lock_guard lock(mutex_);
    now_ += duration;
    slept_ += duration;
    // Runs with mutex_ held, so the callback must not call now() or slept(): the mutex isn't
    // recursive and the thread would lock itself out. The slept time is passed in for that reason.
    if (on_sleep_) on_sleep_(slept_);
  }
  milliseconds slept() const {
    std::lock_guard lock(mutex_);
    return slept_;
  }
  // Called after each sleep with the time slept so far.
  void on_sleep(std::function<void(milliseconds)> action) { on_sleep_ = std::move(action); }

 private:
  // Mutable, like the times below, because the clock interface's methods are const while a sleep
  // has to move the time.
  mutable std::mutex mutex_;
  mutable SteadyClock::time_point now_{};
  mutable milliseconds slept_{0};
  // on_sleep() sets this without taking the lock, so it belongs before the download starts.
  std::function<void(milliseconds)> on_sleep_;
};

struct Report {
  DownloadProgress progress;
  milliseconds at;  // fake time of the report
};

// Each TEST_P runs once per scheme with its own server, folder and clock, so nothing carries over
// from one test to the next.
class DownloadTest : public ::testing::TestWithParam<ts::Scheme> {
 protected:
  DownloadTest() : server(GetParam()), agent(local_agent(server.ca_file())) {}

  // Runs the download with the fixture's control and fake clock and records every report. An
  // expected size of 0 means the size isn't known, which also changes the partial file's name.
  Result<void> download(std::uint64_t expected_size, const std::string& sha256,
                        const std::string& path = "/setup.msi") {
    return download_file(
        agent, server.url(path), target, expected_size, sha256, control,
        [this](const DownloadProgress& p) {
          // Stamped with the fake time, which moves only during waits: reports with equal stamps
          // had no wait between them.
          reports.push_back({p, clock.slept()});
        },
        clock);
  }

  std::vector<DownloadProgress> reports_of(ProgressStage stage) const {
    std::vector<DownloadProgress> out;
    for (const Report& r : reports) {
      if (r.progress.stage == stage) out.push_back(r.progress);
    }
    return out;
  }

  // The order of these members matters: they are built from top to bottom, `agent` needs the
  // server's certificate file and `target` needs `dir`.
  ts::TestServer server;
  HttpAgent agent;
  ts::TempDir dir;
  fs::path target = dir / "downloads" / "setup.msi";
  // Tests stop a download by assigning kJobPause or kJobCancel here, from another thread or from
  // the clock's callback.
  JobControl control{kJobRun};
  FakeClock clock;
  std::vector<Report> reports;
  ts::LogCapture log;
};

INSTANTIATE_TEST_SUITE_P(Schemes, DownloadTest, ::testing::Values(ts::Scheme::Http, ts::Scheme::Https),
                         [](const auto& info) { return info.param == ts::Scheme::Http ? "Http" : "Https"; });

TEST_P(DownloadTest, DownloadsAndVerifiesAWholeFile) {
  const std::string content = file_content(1 << 20);
  server.on("GET", "/setup.msi", [content](const ts::Request& r) { return ts::file_answer(r, content); });

  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
  // The partial must be gone once the file has its final name.
  EXPECT_FALSE(fs::exists(partial_path(target, content.size())));
  const ts::Request request = server.requests().at(0);
  // A compressed answer would make sizes, range offsets and the digest refer to different bytes
  // than those of the file.
  EXPECT_EQ(request.header("Accept-Encoding"), "identity");
  EXPECT_FALSE(request.has_header("Range"));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().progress, (DownloadProgress{ProgressStage::Downloading, 0, content.size()}));
  EXPECT_TRUE(reports_of(ProgressStage::Reconnecting).empty());
  // No time was slept, so the first attempt was the only one.
  EXPECT_EQ(clock.slept(), milliseconds(0));
}

TEST_P(DownloadTest, ResumesWithARangeAfterTheConnectionDrops) {
  const std::string content = file_content(300000);
  auto served = std::make_shared<std::atomic<int>>(0);
  server.on("GET", "/setup.msi", [content, served](const ts::Request& r) {
    // The counter is shared and atomic because the handler runs on the server's thread and keeps
    // its own copy of the pointer. The first request gets 100000 bytes and a dropped connection,
    // later ones a full answer.
    if ((*served)++ == 0) return ts::dropped_after(ts::file_answer(r, content), 100000);
    return ts::file_answer(r, content);
  });

  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
  const std::vector<ts::Request> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Offsets count from 0, so with bytes 0 to 99999 on disk the next one wanted is 100000.
  EXPECT_EQ(requests[1].header("Range"), "bytes=100000-");
  // The dropped attempt made progress, so the wait before the next one is the shortest.
  EXPECT_EQ(clock.slept(), seconds(1));
  // The line is the address, ": ", the reason and "; retrying". The reason is cut out from between
  // them; the + 2 steps over the colon and space.
  const std::vector<std::string> lines = log.messages(kHttpLog);
  ASSERT_EQ(lines.size(), 1u);
  // The reconnect names why the attempt before it ended, as the log does.
  const std::string reason =
      lines[0].substr(server.url("/setup.msi").size() + 2,
                      lines[0].size() - server.url("/setup.msi").size() - 2 - std::string("; retrying").size());
  const std::vector<DownloadProgress> reconnecting{{ProgressStage::Reconnecting, 100000, content.size(), reason}};
  EXPECT_EQ(reports_of(ProgressStage::Reconnecting), reconnecting);
  EXPECT_TRUE(lines[0].starts_with(server.url("/setup.msi") + ": the connection dropped: ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("; retrying")) << lines[0];
}

TEST_P(DownloadTest, AStallPastTheBodyLimitIsRetriedFromWhereItStopped) {
  // The limit of 400 ms is real time and far below the server's stall of 10 s, so the client must
  // be the one to give up.
  agent.download_agent = adjusted(agent.download_agent, [](HttpClientConfig& c) { c.body_limit = milliseconds(400); });
  const std::string content = file_content(200000);
  auto served = std::make_shared<std::atomic<int>>(0);
  server.on("GET", "/setup.msi", [content, served](const ts::Request& r) {
    if ((*served)++ == 0) return ts::stalled_after(ts::file_answer(r, content), 50000, milliseconds(10000));
    return ts::file_answer(r, content);
  });

  // Measured on the real clock, as the fake one knows nothing of time spent on the network.
  // Finishing within 5 s shows the 10 s stall wasn't sat out.
  const SteadyClock::time_point start = SteadyClock::now();
  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_LT(SteadyClock::now() - start, seconds(5));
  EXPECT_EQ(read_file(target), content);
  EXPECT_EQ(server.requests().at(1).header("Range"), "bytes=50000-");
}

TEST_P(DownloadTest, AHeadThatNeverComesCountsAsAFailedConnection) {
  // The head is held back for 5 s against a limit of 300 ms. Without any head the attempt is
  // worded as a failed connection, not as a dropped one.
  agent.download_agent = adjusted(agent.download_agent, [](HttpClientConfig& c) { c.head_limit = milliseconds(300); });
  const std::string content = file_content(1000);
  auto served = std::make_shared<std::atomic<int>>(0);
  server.on("GET", "/setup.msi", [content, served](const ts::Request& r) {
    ts::Answer answer = ts::file_answer(r, content);
    if ((*served)++ == 0) answer.head_delay = milliseconds(5000);
    return answer;
  });
  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  const std::vector<std::string> lines = log.messages(kHttpLog);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find(": couldn't connect: "), std::string::npos) << lines[0];
}

TEST_P(DownloadTest, A416ForACompletePartialFileGoesStraightToVerification) {
  const std::string content = file_content(5000);
  fs::create_directories(target.parent_path());
  // With expected size 0 the partial's length can't show that it is complete. The request
  // therefore starts at byte 5000, just past the end, and the 416 answer is what leads to the
  // digest check.
  write_file(partial_path(target, 0), content);
  server.on("GET", "/setup.msi", [content](const ts::Request& r) { return ts::file_answer(r, content); });

  ASSERT_TRUE(download(0, sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Range"), "bytes=5000-");
}

TEST_P(DownloadTest, A416ForACorruptPartialRestartsOnceThenGivesUp) {
  const std::string content = file_content(5000);
  std::string corrupt = content;
  // Flips one bit and keeps the length, so only the digest can tell the two apart.
  corrupt[10] ^= 1;
  fs::create_directories(target.parent_path());
  write_file(partial_path(target, 0), corrupt);
  server.on("GET", "/setup.msi", [corrupt](const ts::Request& r) { return ts::file_answer(r, corrupt); });

  EXPECT_EQ(download(0, sha256_of(content)).error(),
            "the download doesn't match its published checksum, so it wasn't installed");
  const std::vector<ts::Request> requests = server.requests();
  // The first request asks for the rest of the bad partial. After the mismatch the second asks for
  // the whole file; the server sends the same bad bytes, and there is no third try.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].has_header("Range"));
  EXPECT_FALSE(requests[1].has_header("Range"));
  // Neither the partial nor the target may stay: a bad partial left behind would be resumed by the
  // next download.
  EXPECT_FALSE(fs::exists(partial_path(target, 0)));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(log.messages(kHttpLog), std::vector<std::string>{"checksum mismatch for " + server.url("/setup.msi") +
                                                             "; downloading again from the start"});
}

TEST_P(DownloadTest, ACorruptBodyFailsTheChecksumTwice) {
  const std::string content = file_content(70000);
  std::string corrupt = content;
  corrupt[69999] ^= 0x40;
  server.on("GET", "/setup.msi", [corrupt](const ts::Request& r) { return ts::file_answer(r, corrupt); });
  EXPECT_EQ(download(content.size(), sha256_of(content)).error(),
            "the download doesn't match its published checksum, so it wasn't installed");
  // A mismatch earns one fresh download even when the first was a whole file, so a server that
  // keeps sending bad bytes costs two requests.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_FALSE(fs::exists(target));
}

TEST_P(DownloadTest, A200ToARangeRequestRewritesThePartialFromTheStart) {
  const std::string content = file_content(40000);
  fs::create_directories(target.parent_path());
  // These 1000 bytes aren't the file's. Appending the full answer to them would give 41000 bytes
  // with a wrong start, so a 200 has to replace them.
  write_file(partial_path(target, content.size()), std::string(1000, 'g'));
  server.on("GET", "/setup.msi",
            [content](const ts::Request&) { return ts::text_answer(content, 200, "application/x-msi"); });

  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
  EXPECT_EQ(server.requests().at(0).header("Range"), "bytes=1000-");
}

TEST_P(DownloadTest, A206FromAnotherOffsetIsDiscardedAndTheFileFetchedWhole) {
  const std::string content = file_content(40000);
  fs::create_directories(target.parent_path());
  // The partial is correct here, so the offset of the answer is the one thing wrong with it.
  write_file(partial_path(target, content.size()), content.substr(0, 1000));
  server.on("GET", "/setup.msi", [content](const ts::Request& r) {
    if (!r.has_header("Range")) return ts::file_answer(r, content);
    // The request asks for bytes from 1000 on, but this answer begins at 0. Writing it at 1000
    // would shift the whole file.
    ts::Answer answer{.status = 206, .headers = {{"Content-Range", "bytes 0-39999/40000"}}, .body = content};
    return answer;
  });

  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
  const std::vector<ts::Request> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].has_header("Range"));
  // Nothing of the misplaced body was counted as progress.
  for (const Report& r : reports) {
    // Fake time 0 means before the first retry wait, so these reports belong to the attempt with
    // the misplaced body.
    if (r.at == milliseconds(0)) {
      EXPECT_EQ(r.progress.done, 0u);
    }
  }
}

TEST_P(DownloadTest, ABodyLongerThanTheFileIsRetriedFromScratch) {
  const std::string content = file_content(10000);
  auto served = std::make_shared<std::atomic<int>>(0);
  server.on("GET", "/setup.msi", [content, served](const ts::Request& r) {
    if ((*served)++ == 0) {
      ts::Answer answer = ts::text_answer(content + "!", 200, "application/x-msi");
      // Without a Content-Length the head doesn't give the size away, and the extra byte (10001
      // instead of 10000) shows only while the body is read.
      answer.content_length = false;
      return answer;
    }
    return ts::file_answer(r, content);
  });

  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
  const std::vector<ts::Request> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // No range: what an overlong body left on disk isn't continued.
  EXPECT_FALSE(requests[1].has_header("Range"));
  EXPECT_EQ(log.messages(kHttpLog).at(0),
            server.url("/setup.msi") + ": the server sent more than the file's size; retrying");
}

TEST_P(DownloadTest, ASizeOtherThanTheReleaseListsIsFinal) {
  server.on("GET", "/setup.msi", [](const ts::Request& r) { return ts::file_answer(r, std::string(900, 'x')); });
  const std::string failure = "the server offered 900 bytes, but the release lists 1000";
  EXPECT_EQ(download(1000, kEmptySha256).error(), failure);
  // One request only: asking again wouldn't change the size, so this failure skips the retries.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(log.messages(kHttpLog),
            std::vector<std::string>{"download of " + server.url("/setup.msi") + " failed: " + failure});
}

TEST_P(DownloadTest, StatusesAreJudgedBeforeTheBody) {
  // A case has either a first log line, when the status is retried and the second answer succeeds,
  // or a final error, when it ends the download at once.
  struct Case {
    int status;
    ts::Headers headers;
    std::string first_line;  // of the log; empty: the status is final
    std::string final_error;
  };
  const std::vector<Case> cases = {
      {404, {}, "", "the file is no longer on the release page"},
      {410, {}, "", "the file is no longer on the release page"},
      {403, {}, "the server refused the download (HTTP 403)", ""},
      {401, {}, "the server refused the download (HTTP 401)", ""},
      {503, {}, "HTTP 503", ""},
      {206, {{"Content-Range", "items 0-9/10"}}, "the server sent an unreadable partial response", ""},
  };
  const std::string content = file_content(3000);
  for (const Case& c : cases) {
    // The server outlives each case, so its record is emptied to let the count below speak for
    // this case alone.
    server.clear_requests();
    auto served = std::make_shared<std::atomic<int>>(0);
    server.on("GET", "/setup.msi", [c, content, served](const ts::Request& r) {
      if ((*served)++ == 0) return ts::Answer{.status = c.status, .headers = c.headers, .body = "no"};
      return ts::file_answer(r, content);
    });
    // A capture of its own for each case, so that at(0) is this case's first line and not an
    // earlier one's.
    ts::LogCapture case_log;
    const Result<void> result = download(content.size(), sha256_of(content));
    if (!c.final_error.empty()) {
      EXPECT_EQ(result.error(), c.final_error) << c.status;
      EXPECT_EQ(server.requests().size(), 1u);
    } else {
      EXPECT_TRUE(result.ok()) << c.status << " " << result.error();
      EXPECT_EQ(case_log.messages(kHttpLog).at(0), server.url("/setup.msi") + ": " + c.first_line + "; retrying");
      // Left in place, the finished file would match the next case's digest, and that download
      // would end without a request.
      fs::remove(target);
    }
  }
}

TEST_P(DownloadTest, A206WithAnUnknownTotalTakesTheExpectedSize) {
  const std::string content = file_content(8000);
  fs::create_directories(target.parent_path());
  write_file(partial_path(target, content.size()), content.substr(0, 3000));
  server.on("GET", "/setup.msi", [content](const ts::Request&) {
    // The star means the server doesn't state the total. Bytes 3000 to 7999 are 5000 bytes, and
    // 3000 + 5000 gives the expected 8000.
    return ts::Answer{.status = 206, .headers = {{"Content-Range", "bytes 3000-7999/*"}}, .body = content.substr(3000)};
  });
  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
}

TEST_P(DownloadTest, EightFailedConnectionsPauseAfterGrowingWaits) {
  server.stop();  // nothing listens on the port any more
  fs::create_directories(target.parent_path());
  // Four bytes of 5000, which is why the reconnect reports below say done 4 although nothing is
  // ever received.
  write_file(partial_path(target, 5000), "half");

  EXPECT_EQ(download(5000, kEmptySha256).error(), "paused");
  std::vector<milliseconds> waits;
  milliseconds previous{0};
  for (const Report& r : reports) {
    if (r.progress.stage != ProgressStage::Reconnecting) continue;
    EXPECT_EQ(r.progress.done, 4u);
    EXPECT_EQ(r.progress.total, 5000u);
    // The reconnect says why the last attempt failed.
    EXPECT_TRUE(r.progress.reason.starts_with("couldn't connect: ")) << r.progress.reason;
    waits.push_back(r.at - previous);
    previous = r.at;
  }
  // Each reconnect is reported before its wait, so the last wait has no report after it and is
  // taken from the final time. Reports come at 0, 1, 3, 7, 15, 31 and 61 s and the end at 91 s:
  // seven waits between eight attempts, doubling until 30 s caps them.
  waits.push_back(clock.slept() - previous);
  // The first entry is the time before the first reconnect: none.
  EXPECT_EQ(waits, (std::vector<milliseconds>{seconds(0), seconds(1), seconds(2), seconds(4), seconds(8), seconds(16),
                                              seconds(30), seconds(30)}));
  // Pausing keeps what was there, so a later download can go on from it.
  EXPECT_EQ(read_file(partial_path(target, 5000)), "half");
  const std::vector<testsupport::LoggedLine> lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().level, platform::LogLevel::Warn);
  EXPECT_EQ(lines.back().message, server.url("/setup.msi") + ": no progress after 8 attempts; pausing");
}

// Failures that asking again does not change (a refused redirect, an answer whose head holds a
// header over curl's limit, a certificate for another name or of another authority) end the
// download, after its retries, with their reason: the user has something to act on, and "paused"
// would only hide it in the log. While the retries run, each reconnect says that reason.
TEST_P(DownloadTest, ALastingFailureEndsWithItsReasonAfterTheRetries) {
  server.on("GET", "/elsewhere.msi", [](const ts::Request&) {
    return ts::Answer{.status = 302, .headers = {{"Location", "ftp://example.test/setup.msi"}}, .body = ""};
  });
  server.on("GET", "/setup.msi", [](const ts::Request&) { return ts::text_answer("never", 200, "text/plain"); });
  // A header line of 200 KB, twice curl's limit for one header.
  server.on("GET", "/huge-head.msi", [](const ts::Request&) {
    return ts::Answer{.status = 200, .headers = {{"X-Padding", std::string(200 * 1024, 'a')}}, .body = "never"};
  });
  // From HTTPS to the same file over plain HTTP: the request would go out in the clear.
  ts::TestServer plain(ts::Scheme::Http);
  plain.on("GET", "/setup.msi", [](const ts::Request&) { return ts::text_answer("", 200, "application/x-msi"); });
  // The address is taken here: the server's thread must not read `plain`, which ends first.
  server.on("GET", "/downgrade.msi", [to = plain.url("/setup.msi")](const ts::Request&) {
    return ts::Answer{.status = 301, .headers = {{"Location", to}}, .body = ""};
  });
  // A server whose certificate, from an authority the agent trusts, names another host.
  ts::TestServer misnamed(std::make_shared<const ts::TestCertificate>("other.test", "DNS:other.test"));
  misnamed.on("GET", "/setup.msi", [](const ts::Request&) { return ts::text_answer("", 200, "application/x-msi"); });

  // Each case pairs an address with the authority its agent trusts, because the certificate cases
  // differ from the rest only in that pairing.
  struct Case {
    const char* name;
    std::string url;
    std::filesystem::path ca_file;  // the authority the agent trusts
    std::string reason;             // exact, or the start when `whole` is false
    bool whole = true;
  };
  const std::string redirect = "the server redirected to an address that isn't allowed";
  std::vector<Case> cases = {
      {"refused redirect", server.url("/elsewhere.msi"), server.ca_file(), redirect},
      {"oversized header", server.url("/huge-head.msi"), server.ca_file(),
       "the server's answer has a header over 100 KB"},
  };
  // A certificate that has no part in signing the server's own. An agent that knows only this one
  // can't accept the server.
  const ts::TestCertificate stranger;
  // Plain HTTP has no certificates to refuse and no encryption to lose in a redirect, so these
  // cases need the HTTPS run.
  if (GetParam() == ts::Scheme::Https) {
    cases.push_back({"https to http", server.url("/downgrade.msi"), server.ca_file(), redirect});
    cases.push_back({"certificate for another name", misnamed.url("/setup.msi"), misnamed.ca_file(),
                     "the server's certificate is for another name"});
    // The text after the prefix comes from the TLS library and differs between them, so only the
    // start is compared.
    cases.push_back({"certificate of another authority", server.url("/setup.msi"), stranger.ca_file(),
                     "couldn't connect: ", false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The server's record grows over all cases, so each case counts from where the one before it
    // stopped.
    const std::size_t asked_before = server.requests().size();
    reports.clear();
    // The agent's trusted authority is fixed when it is made, so each case gets a new one; the
    // usual agent is put back right after the download.
    agent = local_agent(c.ca_file);
    const Result<void> result = download_file(
        agent, c.url, target, 5000, kEmptySha256, control,
        [this](const DownloadProgress& p) {
          reports.push_back({p, clock.slept()});
        },
        clock);
    agent = local_agent(server.ca_file());
    ASSERT_FALSE(result);
    const std::string prefix(kDownloadFailedPrefix);
    if (c.whole) {
      EXPECT_EQ(result.error(), prefix + c.reason);
    } else {
      EXPECT_TRUE(result.error().starts_with(prefix + c.reason)) << result.error();
    }
    const std::vector<DownloadProgress> reconnects = reports_of(ProgressStage::Reconnecting);
    // Eight attempts have seven gaps, and each gap is reported once.
    EXPECT_EQ(reconnects.size(), 7u) << "the retries still ran";
    for (const DownloadProgress& p : reconnects) {
      EXPECT_EQ(prefix + p.reason, result.error()) << "a reconnect names the last attempt's reason";
    }
    // Counts only where the requests reach this server's record: the other host has its own, and
    // an agent that rejects the certificate never gets as far as a request.
    if (c.url.starts_with(server.base_url()) && c.ca_file == server.ca_file()) {
      EXPECT_EQ(server.requests().size() - asked_before, 8u);
    }
    const std::vector<testsupport::LoggedLine> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().message.ends_with("after 8 attempts; giving up")) << lines.back().message;
  }
  // The error text alone wouldn't prove it. These empty records show that nothing was sent to the
  // plain server, nor to the one with the wrong name.
  EXPECT_TRUE(plain.requests().empty()) << "the redirect to plain HTTP was followed";
  EXPECT_TRUE(misnamed.requests().empty());
  // A connection that is refused may work later: that still pauses (above, eight failed connections).
}

TEST_P(DownloadTest, AWholeBodyThatDropsAtTheSameByteEveryTimeIsNoProgress) {
  // The server ignores ranges: each answer starts over and is cut where the last one was.
  const std::string content = file_content(5000);
  server.on("GET", "/setup.msi", [content](const ts::Request&) {
    return ts::dropped_after(ts::text_answer(content, 200, "application/x-msi"), 1000);
  });
  // Progress means getting past the furthest byte reached so far, not receiving bytes. Each answer
  // here brings 1000 bytes, and if those counted, the failures would start over each time and the
  // download would never end.
  EXPECT_EQ(download(5000, sha256_of(content)).error(), "paused");
  EXPECT_EQ(server.requests().size(), 8u);  // the first got somewhere; seven more in vain
  EXPECT_EQ(read_file(partial_path(target, 5000)), content.substr(0, 1000));
}

TEST_P(DownloadTest, CancelDuringAWaitRemovesThePartialFile) {
  server.stop();
  fs::create_directories(target.parent_path());
  write_file(partial_path(target, 5000), "half");
  clock.on_sleep([this](milliseconds slept) {
    // The first wait covers 0 to 1000 ms and the second 1000 to 3000, so 2300 falls inside the
    // second. The equality needs the sleeps to add up to exactly 2300, which holds because waits
    // are slept in short slices.
    if (slept == milliseconds(2300)) control = kJobCancel;
  });
  EXPECT_EQ(download(5000, kEmptySha256).error(), "cancelled");
  // At most one more slice of 100 ms may pass before the cancel is noticed.
  EXPECT_LE(clock.slept(), milliseconds(2400));
  // This is where cancel differs from pause: the partial goes too.
  EXPECT_FALSE(fs::exists(partial_path(target, 5000)));
}

TEST_P(DownloadTest, PauseDuringAWaitKeepsThePartialFile) {
  server.stop();
  fs::create_directories(target.parent_path());
  write_file(partial_path(target, 5000), "half");
  clock.on_sleep([this](milliseconds slept) {
    // Halfway through the first wait of one second; as with cancel, one further slice is allowed.
    if (slept == milliseconds(500)) control = kJobPause;
  });
  EXPECT_EQ(download(5000, kEmptySha256).error(), "paused");
  EXPECT_LE(clock.slept(), milliseconds(600));
  EXPECT_EQ(read_file(partial_path(target, 5000)), "half");
}

TEST_P(DownloadTest, PauseWhileTheBodyStallsIsSeenWithoutWaitingForTheStall) {
  const std::string content = file_content(100000);
  server.on("GET", "/setup.msi", [content](const ts::Request& r) {
    return ts::stalled_after(ts::file_answer(r, content), 30000, milliseconds(20000));
  });
  // Atomic because the pausing thread writes it and the test's thread reads it.
  std::atomic<SteadyClock::time_point> paused_at{};
  std::thread pauser([&] {
    // Pause once the body has stalled.
    while (server.requests().empty()) std::this_thread::sleep_for(milliseconds(10));
    // Gives the 30000 bytes time to arrive, so that the pause falls into the stall and not into
    // the transfer.
    std::this_thread::sleep_for(milliseconds(400));
    // Taken before the pause is set, so the span measured below covers the whole reaction.
    paused_at = SteadyClock::now();
    control = kJobPause;
  });
  const Result<void> result = download(content.size(), sha256_of(content));
  // Taken before the join, which would otherwise count towards the reaction time.
  const SteadyClock::time_point returned = SteadyClock::now();
  pauser.join();
  EXPECT_EQ(result.error(), "paused");
  // Looked at every 100 ms; the rest is slack for a loaded machine.
  EXPECT_LT(returned - paused_at.load(), milliseconds(400));
  // All bytes received before the stall are on disk, and nothing else.
  EXPECT_EQ(read_file(partial_path(target, content.size())), content.substr(0, 30000));
}

TEST_P(DownloadTest, ProgressTellsTheBytesOnDiskWhileTheServerStallsAfterABurst) {
  // The burst arrives well within 50 ms of the head, so only a report made during the stall can
  // carry its last byte.
  const std::string content = file_content(200000);
  constexpr std::uint64_t kBurst = 60000;
  server.on("GET", "/setup.msi", [content](const ts::Request& r) {
    return ts::stalled_after(ts::file_answer(r, content), kBurst, milliseconds(20000));
  });
  std::mutex mutex;
  std::vector<DownloadProgress> seen;
  std::atomic<bool> stop_waiting{false};
  // Ends the download in either case: soon after the second report of the full burst, or after 8 s
  // if that never comes. Both lie well before the server's 20 s stall is over.
  std::thread fallback([&] {
    // Gives up on a report that never comes, so that the test ends.
    const auto until = SteadyClock::now() + seconds(8);
    while (!stop_waiting && SteadyClock::now() < until) std::this_thread::sleep_for(milliseconds(10));
    control = kJobPause;
  });
  int at_burst = 0;
  // No clock is passed, so this download runs on real time; the spacing of reports during a stall
  // can't be seen on the fake one.
  const Result<void> result = download_file(agent, server.url("/setup.msi"), target, content.size(), sha256_of(content),
                                            control, [&](const DownloadProgress& p) {
                                              std::lock_guard lock(mutex);
                                              seen.push_back(p);
                                              if (p.done == kBurst && ++at_burst == 2) stop_waiting = true;
                                            });
  // Releases the thread even if the download ended early. The join has to come before the locals
  // it refers to go out of scope.
  stop_waiting = true;
  fallback.join();
  EXPECT_EQ(result.error(), "paused");
  EXPECT_EQ(read_file(partial_path(target, content.size())).size(), kBurst);
  ASSERT_FALSE(seen.empty());
  // The count held back by the spacing comes, and comes again while nothing arrives.
  EXPECT_EQ(at_burst, 2);
  EXPECT_EQ(seen.back(), (DownloadProgress{ProgressStage::Downloading, kBurst, content.size()}));
}

TEST_P(DownloadTest, ProgressComesAtMostEveryFiftyMilliseconds) {
  const std::string content = file_content(64 * 1024);
  server.on("GET", "/setup.msi", [content](const ts::Request& r) {
    // 64 pieces of 1024 bytes, 5 ms apart, take about 320 ms: long enough for several reports, and
    // far more pieces than reports allowed.
    return ts::sent_slowly(ts::file_answer(r, content), 1024, milliseconds(5));
  });
  std::vector<SteadyClock::time_point> times;
  const Result<void> result =
      download_file(agent, server.url("/setup.msi"), target, content.size(), sha256_of(content), control,
                    [&](const DownloadProgress&) { times.push_back(SteadyClock::now()); });
  ASSERT_TRUE(result.ok()) << result.error();
  // With fewer than two reports the loop below would compare nothing and pass.
  ASSERT_GE(times.size(), 2u);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], milliseconds(50)) << i;
}

TEST_P(DownloadTest, ATargetWithTheRightDigestIsKeptWithoutARequest) {
  const std::string content = file_content(2000);
  fs::create_directories(target.parent_path());
  write_file(target, content);
  // Two days old, so that the check at the end can tell a renewed time from the old one.
  const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(target, old_time);

  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.at(0).progress, (DownloadProgress{ProgressStage::Downloading, 2000, 2000}));
  // Later than 47 hours after the old time means within about the last hour: the file kept was
  // also marked as fresh. Pruning goes by this time, so a file just asked for isn't the next to be
  // removed.
  EXPECT_GT(fs::last_write_time(target), old_time + std::chrono::hours(47));
}

TEST_P(DownloadTest, APartialOfTheExpectedSizeIsVerifiedWithoutARequest) {
  const std::string content = file_content(2000);
  fs::create_directories(target.parent_path());
  // The length equals the expected size, so there is nothing left to ask for and the digest check
  // comes next. With an unknown size the same partial would cost a request.
  write_file(partial_path(target, content.size()), content);
  ASSERT_TRUE(download(content.size(), sha256_of(content)).ok());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(read_file(target), content);
  EXPECT_FALSE(fs::exists(partial_path(target, content.size())));
}

TEST_P(DownloadTest, WithoutAnExpectedSizeTheBodyEndDecides) {
  if (GetParam() == ts::Scheme::Https && ts::running_under_wine()) {
    GTEST_SKIP() << "Wine 8's Schannel does not report the server's close_notify (DecryptMessage "
                    "returns SEC_E_OK with no data, where Windows returns SEC_I_CONTEXT_EXPIRED), so "
                    "curl takes a body that ends at the connection's close for a cut-off one";
  }
  // Neither the caller nor the answer gives a size, so the close of the connection is the one sign
  // that the body is complete.
  const std::string content = file_content(3333);
  server.on("GET", "/setup.msi", [content](const ts::Request&) {
    ts::Answer answer = ts::text_answer(content, 200, "application/x-msi");
    answer.content_length = false;
    return answer;
  });
  ASSERT_TRUE(download(0, sha256_of(content)).ok());
  EXPECT_EQ(read_file(target), content);
}

TEST_P(DownloadTest, AddressesWithCredentialsAreLoggedWithoutThem) {
  server.on("GET", "/setup.msi", [](const ts::Request&) { return ts::text_answer("", 404); });
  const std::string url = server.url("/setup.msi");
  // Puts a user name and password between the scheme and the host; find("://") + 3 is where the
  // host begins.
  const std::string with_credentials =
      url.substr(0, url.find("://") + 3) + "user:hunter2@" + url.substr(url.find("://") + 3);
  // The null progress callback is allowed: the download simply runs without reports.
  EXPECT_FALSE(download_file(agent, with_credentials, target, 0, kEmptySha256, control, nullptr, clock).ok());
  for (const std::string& line : log.messages(kHttpLog)) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  // The address is logged in full apart from the credentials, so the line equals the one for the
  // plain address.
  EXPECT_EQ(log.messages(kHttpLog).at(0), "download of " + url + " failed: the file is no longer on the release page");
}

TEST(DownloadFiles, NameThePartialAfterTheTargetAndItsSize) {
  // The expected size is part of the name, so a partial of a release with another size isn't
  // picked up as the start of this one.
  EXPECT_EQ(partial_path(fs::path("d") / "setup.msi", 1048576), fs::path("d") / "setup.msi.1048576.part");
  EXPECT_EQ(partial_path(fs::path("d") / "setup.msi", 0), fs::path("d") / "setup.msi.0.part");
  EXPECT_EQ(partial_path(fs::path("d") / "", 5), fs::path("d") / ".5.part");
}

TEST(DownloadFiles, DigestsAndDiscards) {
  ts::TempDir dir;
  const fs::path target = dir / "a.msi";
  EXPECT_FALSE(partial_download_size(target, 3));
  write_file(partial_path(target, 3), "");
  // An empty partial counts as none, since there would be nothing to resume.
  EXPECT_FALSE(partial_download_size(target, 3));
  write_file(partial_path(target, 3), "ab");
  EXPECT_EQ(partial_download_size(target, 3), 2u);

  write_file(target, "abc");
  // The published SHA-256 of "abc", independent of the code under test.
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(*sha256_file_hex(target), abc);
  EXPECT_TRUE(file_matches_sha256(target, abc));
  std::string upper = abc;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Digests are compared letter for letter in lower case; the same digest in capitals doesn't
  // match.
  EXPECT_FALSE(file_matches_sha256(target, upper));
  EXPECT_TRUE(sha256_file_hex(dir / "missing").error().starts_with("couldn't read "));

  EXPECT_TRUE(discard_download(target, 3).ok());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(partial_path(target, 3)));
  // Discarding again with both files already gone succeeds, so callers needn't look first.
  EXPECT_TRUE(discard_download(target, 3).ok());
}

TEST(PruneStaleDownloads, RemovesOldAndBadlyNamedFiles) {
  ts::TempDir dir;
  const auto now = fs::file_time_type::clock::now();
  const auto days = [](int n) { return std::chrono::hours(24 * n); };
  struct Entry {
    std::string name;
    fs::file_time_type time;
    bool stays;
  };
  // The ages sit on both sides of each limit: 31 and 29 days for partials, 8 and 6 for other
  // files. A .part name without a numeric size before it goes far sooner: at 120 s it is removed,
  // at 10 s it is spared. "setup.msi.123.part.x" doesn't end in .part and is judged as an ordinary
  // file.
  const std::vector<Entry> entries = {
      {"setup.msi.123.part", now - days(31), false},
      {"setup.msi.123.part.x", now - days(1), true},
      {"old.msi.124.part", now - days(29), true},
      {"setup.part", now - seconds(120), false},
      {"setup.msi.x1.part", now - seconds(120), false},
      {"setup.msi.1.part", now - seconds(120), true},
      {"fresh.part", now - seconds(10), true},
      {"setup.msi", now - days(8), false},
      {"recent.msi", now - days(6), true},
      {"future.msi", now + days(3), true},
  };
  for (const Entry& e : entries) {
    write_file(dir / e.name, "x");
    fs::last_write_time(dir / e.name, e.time);
  }
  // Old enough and named like a bad partial, yet it stays because it is a folder.
  fs::create_directory(dir / "old-folder.part");
  ts::set_last_write_time(dir / "old-folder.part", now - days(40));

  ts::LogCapture log;
  // 2592000 s is 30 days, the limit for partials, and 604800 s is 7 days, the limit for other
  // files.
  prune_stale_downloads(dir.path(), seconds(2592000), seconds(604800));
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), e.stays) << e.name;
  EXPECT_TRUE(fs::exists(dir / "old-folder.part"));
  // One line for each of the four entries marked as not staying; kept files aren't logged.
  EXPECT_EQ(log.messages(kHttpLog).size(), 4u);
  // A missing folder must pass quietly; an exception here would fail the test.
  prune_stale_downloads(dir / "missing", seconds(1), seconds(1));
}

}  // namespace
}  // namespace tolvane::native
