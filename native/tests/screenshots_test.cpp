/*
 * Runs the screenshot job against a local HTTPS server and a temporary cache folder, then checks
 * what it reports, logs, requests and stores. The fixture points a release-feed profile at the
 * server, a test fills the picture list and registers answers, and run() executes the job and
 * drains its queue into a list in picture order. Fixture state lasts for the whole test, so a
 * second run() meets the cache files that the first one left. Answers have to be registered before
 * run(), because the requests are sent inside that call.
 */
#include "native/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include "local_agent.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace ts = testsupport;
using test_files::read_file;
using test_files::write_file;

const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture";

ts::Answer jpeg_answer(std::string body) { return ts::text_answer(std::move(body), 200, "image/jpeg"); }

// A release-feed profile whose screenshots lie on a local server.
class ScreenshotTest : public ProfileStateTest {
 protected:
  // The profile is filled in before it becomes the base profile, and it is a member because the
  // cell holds its address. With the path "shots" and the id "photo", picture "main" is asked for
  // at /shots/photo/main.jpg. The agent gets the server's CA file so that the HTTPS handshake
  // succeeds.
  void SetUp() override {
    ProfileStateTest::SetUp();
    profile = model::builtin_profile();
    profile.catalog_override = false;
    profile.screenshot_base = server.base_url();
    profile.screenshot_path = "shots";
    ASSERT_TRUE(model::set_base_profile(profile));
    agent = local_agent(server.ca_file());
    details.id = "photo";
  }

  // The queue is local to the call, so one run's events can't mix with the next. std::get throws
  // if the job posts an event of another type, which fails the test.
  std::vector<event::Screenshot> run(std::optional<HttpAgent> with_agent) {
    EventQueue queue(nullptr);
    screenshot_job({dir.path(), std::move(with_agent), &queue, details, model::active_profile()});
    std::vector<event::Screenshot> shots;
    for (BackendEvent& item : take_events(queue)) shots.push_back(std::move(std::get<event::Screenshot>(item)));
    return shots;
  }

  void pictures(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      model::ProfilePicture picture;
      picture.name = name;
      details.pictures.push_back(picture);
    }
  }

  // Folds success and failure into one string, so a single comparison covers both and a mismatch
  // prints the error.
  std::string result_text(const event::Screenshot& shot) {
    return shot.result ? *shot.result : "error: " + shot.result.error();
  }

  std::vector<std::string> warnings(const ts::LogCapture& log) {
    return log.messages("brindle_launcher_native::screenshots");
  }

  ts::TestServer server{ts::Scheme::Https};
  model::BrandProfile profile;  // the base profile cell keeps its address
  HttpAgent agent;
  ts::TempDir dir;
  model::ProfileDetails details;
};

TEST_F(ScreenshotTest, FetchedPicturesAreKeptAndServedFromTheCache) {
  pictures({"main", "missing", "html", "full"});
  // Three signature bytes plus the limit less 3 make exactly the limit, 2097152 bytes, the largest
  // size that is still accepted.
  const std::string full = "\xFF\xD8\xFF" + std::string(kMaxScreenshotBytes - 3, 'x');
  server.on("GET", "/shots/photo/main.jpg", [](const ts::Request&) { return jpeg_answer(kJpeg); });
  server.on("GET", "/shots/photo/html.jpg", [](const ts::Request&) { return ts::text_answer("<html>"); });
  server.on("GET", "/shots/photo/full.jpg", [full](const ts::Request&) { return jpeg_answer(full); });
  ts::LogCapture log;
  const auto shots = run(agent);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].picture, "main");
  EXPECT_EQ(result_text(shots[0]), kJpeg);
  EXPECT_EQ(result_text(shots[1]), "error: this picture isn't published");
  EXPECT_EQ(result_text(shots[2]), "error: the answer isn't a JPEG picture");
  // The ok() check keeps a failed result from being dereferenced; the 0 then makes the comparison
  // fail.
  EXPECT_EQ(shots[3].result.ok() ? shots[3].result->size() : 0u, kMaxScreenshotBytes);
  EXPECT_EQ(warnings(log),
            (std::vector<std::string>{"picture photo/missing unavailable: this picture isn't published",
                                      "picture photo/html unavailable: the answer isn't a JPEG picture"}));
  EXPECT_EQ(read_file(dir / "screenshots" / "photo" / "main.jpg"), kJpeg);
  EXPECT_FALSE(std::filesystem::exists(dir / "screenshots" / "photo" / "html.jpg"));

  // Forgets the first run's requests, so the count below covers the second run alone. "main" and
  // "full" come from the cache, while "missing" and "html" left no file and are requested again.
  server.clear_requests();
  const auto again = run(agent);
  EXPECT_EQ(result_text(again[0]), kJpeg);
  EXPECT_EQ(again[3].result.ok() ? again[3].result->size() : 0u, kMaxScreenshotBytes);
  EXPECT_EQ(server.requests().size(), 2u) << "only the two uncached pictures are asked for again";
}

TEST_F(ScreenshotTest, AFailedRequestStopsFurtherRequestsButNotTheCache) {
  pictures({"big", "cached", "later"});
  std::filesystem::create_directories(dir / "screenshots" / "photo");
  write_file(dir / "screenshots" / "photo", "cached.jpg", kJpeg);
  // 3 + (limit - 2) is one byte over the limit. Unlike an unpublished picture or a non-JPEG
  // answer, this failure ends the requests: "later" gets the same error text without a request or
  // a warning of its own.
  server.on("GET", "/shots/photo/big.jpg",
            [](const ts::Request&) { return jpeg_answer("\xFF\xD8\xFF" + std::string(kMaxScreenshotBytes - 2, 'x')); });
  ts::LogCapture log;
  const auto shots = run(agent);
  ASSERT_EQ(shots.size(), 3u);
  ASSERT_FALSE(shots[0].result.ok());
  EXPECT_NE(shots[0].result.error().find("sent more than 2097152 bytes"), std::string::npos) << shots[0].result.error();
  EXPECT_EQ(result_text(shots[1]), kJpeg);
  EXPECT_EQ(result_text(shots[2]), "error: " + shots[0].result.error());
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(warnings(log).size(), 1u);
}

TEST_F(ScreenshotTest, WithoutHttpsEveryUncachedPictureFailsWithOneWarning) {
  pictures({"a", "b"});
  ts::LogCapture log;
  const auto shots = run(std::nullopt);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(result_text(shots[0]), "error: HTTPS isn't available");
  EXPECT_EQ(result_text(shots[1]), "error: HTTPS isn't available");
  EXPECT_EQ(warnings(log), std::vector<std::string>{"picture photo/a unavailable: HTTPS isn't available"});
  // With no pictures the missing agent isn't an error: nothing is posted.
  details.pictures.clear();
  EXPECT_TRUE(run(std::nullopt).empty());
}

TEST_F(ScreenshotTest, UnusableCachedFilesAreFetchedAgain) {
  pictures({"big", "text"});
  const auto folder = dir / "screenshots" / "photo";
  std::filesystem::create_directories(folder);
  // One file is a byte too large and the other lacks the JPEG signature, so the cache check has to
  // look at size and content, not just at existence. The fetched picture then replaces the bad
  // file.
  write_file(folder, "big.jpg", "\xFF\xD8\xFF" + std::string(kMaxScreenshotBytes - 2, 'x'));
  write_file(folder, "text.jpg", "not a picture");
  server.on_any([](const ts::Request&) { return jpeg_answer(kJpeg); });
  const auto shots = run(agent);
  EXPECT_EQ(result_text(shots[0]), kJpeg);
  EXPECT_EQ(result_text(shots[1]), kJpeg);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(read_file(folder / "big.jpg"), kJpeg);
}

}  // namespace
}  // namespace tolvane::native
