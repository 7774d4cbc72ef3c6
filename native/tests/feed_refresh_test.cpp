/*
 * Runs the release-feed refresh job against a local HTTP server, a table of releases and a clock
 * that the tests move by hand. The fixture installs a profile with the apps alpha and beta and the
 * launcher tolvane, then builds jobs whose hooks replace time, randomness, environment and
 * version. A test sets up the feed's answer, the saved files and the shared state, runs a job, and
 * checks the events it queued along with the state and files it left behind. The feed body knows
 * alpha only, so the tag reported for an app shows which source answered it. The last tests cover
 * the choice of feed address and two refreshes running at once.
 */
#include "native/source/feed_refresh.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "local_agent.h"
#include "model/records.h"
#include "model/version.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_certificate.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace ts = testsupport;
using test_files::read_file;
using test_files::write_file;

constexpr std::int64_t kNow = 1'704'067'200;  // 2024-01-01T00:00:00Z
const std::string kFeedPath = "/v1/vellum_apps/release_info";
const std::string kFeedBody =
    R"({"release_info":{"apps":{"alpha":{"repo":"kesmark/alpha",)"
    R"("app_last_fetched":"2024-01-01T00:00:00Z","latest_release":{"tag":"v1.0.0"}}}},)"
    R"("important_notices":{"announcements":[{"title":"Hello"}],"alerts":[{"title":"Careful"}]},)"
    R"("app_renames":[{"old_name":"Old","old_name_lower":"old","new_name":"Alpha","new_name_lower":"alpha"}]})";

// An honest stand-in for the GitHub source: answers from a table and records what it was asked.
class TableSource final : public ReleaseSource {
 public:
  ReleaseLookup fetch_releases(const std::string& repo, bool include_prereleases) override {
    std::lock_guard lock(mutex);
    // The suffix records the pre-release flag with the repository, so one list of strings can
    // check both.
    fetched.push_back(repo + (include_prereleases ? "+pre" : ""));
    const auto found = answers.find(repo);
    // A repository missing from the table fails with the Fallback status; status below applies to
    // repositories that are found.
    if (found == answers.end()) return {make_error("unknown repository"), SourceStatus::Fallback};
    return {ReleaseAnswer(found->second), status};
  }
  // Ignores the pre-release flag. An empty result means nothing was saved, which is different from
  // a failed lookup.
  std::optional<ReleaseAnswer> cached_releases(const std::string& repo, bool) override {
    std::lock_guard lock(mutex);
    cached.push_back(repo);
    const auto found = saved.find(repo);
    if (found == saved.end()) return std::nullopt;
    return ReleaseAnswer(found->second);
  }
  std::optional<std::int64_t> rate_limited_now() override { return limited_until; }
  void save_release_cache() override { ++saves; }

  std::mutex mutex;
  std::map<std::string, model::Release> answers;
  // Kept apart from answers so that a test can give the same repository different tags and see
  // whether the job used a saved answer or asked again.
  std::map<std::string, model::Release> saved;
  SourceStatus status = SourceStatus::Api;
  std::optional<std::int64_t> limited_until;
  std::vector<std::string> fetched;
  std::vector<std::string> cached;
  int saves = 0;
};

// The backend's shared state as the job sees it.
struct SharedState {
  EventQueue events{nullptr};
  // One mutex for each guarded value; view below pairs them up. Values without a mutex here are
  // atomics or the event queue.
  std::mutex releases_mutex, launcher_mutex, times_mutex, answered_mutex, feed_mutex, throttle_mutex, last_mutex;
  std::map<std::string, model::Release> releases;
  std::optional<model::Release> launcher_release;
  std::map<std::string, std::int64_t> check_times;
  std::set<std::string> answered;
  std::atomic<bool> all_answered = false;
  FeedBookkeeping feed;
  FeedThrottle throttle;
  std::optional<std::int64_t> last_refresh;
  std::atomic<bool> running = true;
  // Refers to the members above instead of copying them, which is how a test sees what the job
  // changed. It is declared last so that they are constructed before it and destroyed after it.
  FeedRefreshShared view{events,
                         {releases_mutex, releases},
                         {launcher_mutex, launcher_release},
                         {times_mutex, check_times},
                         {answered_mutex, answered},
                         all_answered,
                         {feed_mutex, feed},
                         {throttle_mutex, throttle},
                         {last_mutex, last_refresh},
                         running};
};

// The id doubles as the name and as the last part of the repository: row("beta") gives
// kesmark/beta, the key used in the release table.
model::ProfileApp row(const std::string& id) {
  model::ProfileApp app;
  app.id = id;
  app.name = id;
  app.repo = "kesmark/" + id;
  return app;
}

// Jobs made here point at state.view and their hooks capture the fixture, so a job must finish
// before the test ends.
class FeedRefreshTest : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    profile = model::builtin_profile();
    profile.catalog_override = false;  // the release-feed mode this job serves
    profile.apps = {row("alpha"), row("beta")};
    profile.launcher = row("tolvane");
    // Must come before any call to job(), which passes the active profile to the job.
    ASSERT_TRUE(model::set_base_profile(profile));
    // No throttle file exists yet, so this yields the starting throttle with no failures and no
    // back-off.
    state.throttle = load_feed_throttle(dir / "data" / "feed-throttle.json", kNow);
    source->answers = {{"kesmark/alpha", tagged_release("v0.9.0")},
                       {"kesmark/beta", tagged_release("v2.0.0")},
                       {"kesmark/tolvane", tagged_release("v0.5.0")}};
    std::filesystem::create_directories(dir / "cache");
  }

  // Builds a job without running it, so a test can still change it, as the side-by-side test does
  // with the source. Forcing makes the job look up releases even if they were checked a moment
  // ago.
  FeedRefreshJob job(bool prereleases = false, bool force = false) {
    FeedRefreshJob j{dir / "data",          dir / "cache", agent, &state.view, source,
                     model::HostPlatform{}, prereleases,   force, {},          model::active_profile()};
    j.hooks.clock = [this] { return now.load(); };
    // Moves the clock forward instead of waiting. Retries therefore cost no real time, but now can
    // be later than kNow after a run.
    j.hooks.sleep = [this](std::chrono::seconds s) { now += s.count(); };
    // A fixed value keeps any randomised delay the same from run to run.
    j.hooks.random = [] { return 0.5; };
    const std::string url = feed.url(kFeedPath);
    // Answers for one variable name and reports every other as unset. The url is captured by value
    // because the hook outlives this function.
    j.hooks.environment = [url](std::string_view name) {
      return std::string(name) == "BRINDLE_LAUNCHER_FEED_URL" ? std::optional<std::string>(url) : std::nullopt;
    };
    // The bar for launcher updates: v0.4.1 is not newer, while v0.4.2 and the default v0.5.0 are.
    j.hooks.current_version = [] { return model::parse_version("0.4.1"); };
    j.hooks.self_update_recently_attempted = [this](const std::filesystem::path&, const model::Release&) {
      return recently;
    };
    j.hooks.report_download_state = [this](const model::BrandProfile&, const model::ProfileApp& app) {
      // Jobs that run side by side report from their own threads.
      std::lock_guard lock(reported_mutex);
      reported.push_back(app.id);
    };
    return j;
  }

  // Takes the events out after each refresh, so a test that runs several jobs counts those of the
  // latest one.
  std::vector<BackendEvent> run(const FeedRefreshJob& j) {
    refresh_release_feed_job(j);
    return take_events(state.events);
  }

  std::size_t feed_requests() { return feed.requests().size(); }

  model::BrandProfile profile;
  ts::TestServer feed{ts::Scheme::Http};
  HttpAgent agent = local_agent({});
  ts::TempDir dir;
  SharedState state;
  std::shared_ptr<TableSource> source = std::make_shared<TableSource>();
  // Atomic because the side-by-side test reads and advances it from two threads.
  std::atomic<std::int64_t> now = kNow;
  bool recently = false;
  std::mutex reported_mutex;
  std::vector<std::string> reported;
};

// Maps app ids to pointers into the given vector, which must stay alive and unchanged while the
// map is used. Passing the result of run() directly would leave them dangling. If an app has
// several checks, the last one wins.
std::map<std::string, const event::AppCheck*> checks(const std::vector<BackendEvent>& events) {
  std::map<std::string, const event::AppCheck*> found;
  for (const BackendEvent& e : events) {
    if (const auto* check = std::get_if<event::AppCheck>(&e)) found[check->app_id] = check;
  }
  return found;
}

template <typename T>
std::size_t count_of(const std::vector<BackendEvent>& events) {
  std::size_t n = 0;
  for (const BackendEvent& e : events) n += std::holds_alternative<T>(e) ? 1 : 0;
  return n;
}

// Turns any outcome into text, so a mismatch shows what happened. A null pointer, as from looking
// up an app without a check through operator[], becomes "(none)".
std::string tag_of(const event::AppCheck* check) {
  if (check == nullptr) return "(none)";
  if (const auto* found = std::get_if<CheckFound>(&check->outcome)) return found->release.tag;
  if (const auto* missing = std::get_if<CheckNotAvailable>(&check->outcome)) return "error: " + missing->reason;
  return "coming soon";
}

TEST_F(FeedRefreshTest, AFreshFeedAnswersWhatItKnowsAndGitHubTheRest) {
  feed.on("GET", kFeedPath, [](const ts::Request&) { return ts::text_answer(kFeedBody, 200, "application/json"); });
  const auto events = run(job());

  // Guards the front, second and last element accesses below.
  ASSERT_GE(events.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<event::RefreshStarted>(events.front()));
  const auto* notices = std::get_if<event::FeedRefreshed>(&events[1]);
  ASSERT_NE(notices, nullptr);
  ASSERT_EQ(notices->notices.size(), 2u);
  EXPECT_EQ(notices->notices[0].title, "Hello");
  EXPECT_EQ(notices->notices[1].title, "Careful");
  ASSERT_EQ(notices->renames.size(), 1u);
  EXPECT_TRUE(notices->renames[0].id.starts_with("rename:")) << notices->renames[0].id;
  const auto found = checks(events);
  // The launcher gets no check event; its result arrives as a launcher update and is kept outside
  // the releases map.
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(tag_of(found.at("alpha")), "v1.0.0");
  EXPECT_FALSE(found.at("alpha")->from_release_source);
  EXPECT_EQ(tag_of(found.at("beta")), "v2.0.0");
  EXPECT_TRUE(found.at("beta")->from_release_source);
  ASSERT_EQ(count_of<event::LauncherUpdate>(events), 1u);
  EXPECT_EQ(state.launcher_release->tag, "v0.5.0");

  const auto* finished = std::get_if<event::RefreshFinished>(&events.back());
  ASSERT_NE(finished, nullptr);
  // The source's Api status shows up as 1; the rate limit test below gets 2 from Pages.
  EXPECT_EQ(finished->worst_status, 1);
  EXPECT_EQ(finished->rate_limited_until, std::nullopt);
  EXPECT_EQ(finished->checked_at, kNow);

  EXPECT_EQ(read_file(dir / "cache" / "feed.json"), kFeedBody);
  EXPECT_EQ(state.feed.feed_failures, 0u);
  EXPECT_EQ(state.feed.last_fresh_feed, kNow);
  EXPECT_TRUE(state.all_answered);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.last_refresh, kNow);
  EXPECT_EQ(state.releases.at("alpha").tag, "v1.0.0");
  EXPECT_EQ(state.releases.count("tolvane"), 0u);
  EXPECT_EQ(reported, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(source->saves, 1);
  EXPECT_EQ(source->fetched.size(), 2u) << "beta and the launcher";
  EXPECT_FALSE(
      std::filesystem::exists(dir / "data" / "feed-throttle.json"));  // a success from all zeros writes nothing
}

TEST_F(FeedRefreshTest, WithPreReleasesTheFeedIsSkipped) {
  // A usable saved feed is present, so alpha coming out as v0.9.0 shows that the saved copy is
  // skipped too, not just the request.
  write_file(dir / "cache", "feed.json", kFeedBody);
  const auto events = run(job(/*prereleases=*/true));
  EXPECT_EQ(feed_requests(), 0u);
  EXPECT_EQ(count_of<event::FeedRefreshed>(events), 0u);
  // Sorted so the check does not depend on the order of the lookups.
  std::sort(source->fetched.begin(), source->fetched.end());
  EXPECT_EQ(source->fetched,
            (std::vector<std::string>{"kesmark/alpha+pre", "kesmark/beta+pre", "kesmark/tolvane+pre"}));
  EXPECT_EQ(tag_of(checks(events).at("alpha")), "v0.9.0");
}

// Varies the feed's answer and whether a saved copy exists. Without a saved copy one failed
// attempt is enough and the release source answers alpha. With one, an unreadable answer is tried
// three times but still counts as a single failure, and alpha comes from the saved feed, which the
// bad answer must not overwrite.
TEST_F(FeedRefreshTest, FeedAttemptsAndTrust) {
  struct Case {
    std::string name;
    bool saved_feed;
    ts::Answer answer;
    std::size_t requests;
    bool feed_file_kept;
    std::uint32_t failures;
    std::string alpha;  // what alpha is answered with
  };
  const Case cases[] = {
      {"first refresh, one failed attempt", false, ts::text_answer("down", 503), 1, false, 1, "v0.9.0"},
      {"unreadable answers are retried", true, ts::text_answer("[not a feed", 200, "application/json"), 3, true, 1,
       "v1.0.0"},
      {"429 is not retried", true, ts::text_answer("slow down", 429), 1, true, 1, "v1.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so what a run leaves behind is reset: the clock moved by
    // sleeps, the back-off in file and memory, the request list, the failure count and the check
    // times. A leftover back-off could stop the next case from sending its requests.
    now = kNow;
    std::filesystem::remove(dir / "data" / "feed-throttle.json");
    state.throttle = load_feed_throttle(dir / "data" / "feed-throttle.json", kNow);
    const ts::Answer answer = c.answer;
    feed.on("GET", kFeedPath, [answer](const ts::Request&) { return answer; });
    feed.clear_requests();
    std::filesystem::remove(dir / "cache" / "feed.json");
    if (c.saved_feed) write_file(dir / "cache", "feed.json", kFeedBody);
    state.feed = {};
    state.check_times.clear();
    source->fetched.clear();
    const auto events = run(job());
    EXPECT_EQ(feed_requests(), c.requests);
    EXPECT_EQ(std::filesystem::exists(dir / "cache" / "feed.json"), c.feed_file_kept);
    if (c.feed_file_kept) {
      EXPECT_EQ(read_file(dir / "cache" / "feed.json"), kFeedBody);
    }
    EXPECT_EQ(state.feed.feed_failures, c.failures);
    EXPECT_EQ(tag_of(checks(events).at("alpha")), c.alpha);
    EXPECT_EQ(count_of<event::FeedRefreshed>(events), c.saved_feed ? 1u : 0u);
  }
}

TEST_F(FeedRefreshTest, ALongBackOffHoldsTheFeedOffAndTrustsTheSavedCopy) {
  write_file(dir / "cache", "feed.json", kFeedBody);
  // Set in memory only, with no throttle file. The clock stands at kNow, hence the 11 seconds in
  // the log message.
  state.throttle.not_before = kNow + 11;
  ts::LogCapture log;
  const auto events = run(job());
  EXPECT_EQ(feed_requests(), 0u);
  EXPECT_EQ(log.messages("brindle_launcher_native::backend"),
            std::vector<std::string>{"holding off the " + profile.brand_name + " API for 11 s"});
  EXPECT_EQ(tag_of(checks(events).at("alpha")), "v1.0.0");
  // Holding off is not a failed attempt, so the count stays at zero.
  EXPECT_EQ(state.feed.feed_failures, 0u);
}

TEST_F(FeedRefreshTest, RecentGitHubLookupsAreServedFromTheSavedAnswer) {
  feed.on("GET", kFeedPath, [](const ts::Request&) { return ts::text_answer("down", 503); });
  // With the feed down and no saved copy, lookups fall to the release source. A check 200 seconds
  // old is recent enough to reuse, while one 300 seconds old is made again, so only the launcher
  // is fetched.
  state.check_times = {{"alpha", kNow - 200}, {"beta", kNow - 200}, {"tolvane", kNow - 300}};
  source->saved = {{"kesmark/alpha", tagged_release("v0.8.0")}};
  auto events = run(job());
  EXPECT_EQ(source->fetched, std::vector<std::string>{"kesmark/tolvane"});
  // The saved v0.8.0 is used although a fetch would have given v0.9.0.
  EXPECT_EQ(tag_of(checks(events)["alpha"]), "v0.8.0");
  EXPECT_EQ(checks(events).count("beta"), 0u) << "nothing saved: no event";
  EXPECT_EQ(std::get<event::RefreshFinished>(events.back()).worst_status, 1);

  source->fetched.clear();
  // Forcing ignores the check times, so both apps and the launcher are fetched.
  events = run(job(false, /*force=*/true));
  EXPECT_EQ(source->fetched.size(), 3u);
  EXPECT_EQ(state.check_times.at("alpha"), now.load());  // after the back-off's short spacing
}

// Covers three runs: the same version as the current one, a newer one that was recently attempted,
// and the same newer one once that no longer holds. The runs are forced because the check times
// left by one would otherwise keep the next from seeing the changed tag.
TEST_F(FeedRefreshTest, TheLauncherUpdateNeedsANewerVersionNotTriedToday) {
  feed.on("GET", kFeedPath, [](const ts::Request&) { return ts::text_answer("down", 503); });
  source->answers["kesmark/tolvane"] = tagged_release("v0.4.1");
  EXPECT_EQ(count_of<event::LauncherUpdate>(run(job(false, true))), 0u);
  source->answers["kesmark/tolvane"] = tagged_release("v0.4.2");
  recently = true;
  EXPECT_EQ(count_of<event::LauncherUpdate>(run(job(false, true))), 0u);
  // A suppressed update is not stored either, so shared state and events agree.
  EXPECT_EQ(state.launcher_release, std::nullopt);
  recently = false;
  const auto events = run(job(false, true));
  EXPECT_EQ(count_of<event::LauncherUpdate>(events), 1u);
  EXPECT_EQ(checks(events).count("tolvane"), 0u);
}

TEST_F(FeedRefreshTest, TheRateLimitTravelsOnlyWithABadWorstStatus) {
  feed.on("GET", kFeedPath, [](const ts::Request&) { return ts::text_answer("down", 503); });
  source->limited_until = kNow + 500;
  auto events = run(job());
  // The source reports a limit, but with a worst status of 1 it is withheld. Once Pages raises the
  // status to 2, the same limit is passed on.
  EXPECT_EQ(std::get<event::RefreshFinished>(events.back()).rate_limited_until, std::nullopt);
  source->status = SourceStatus::Pages;
  events = run(job(false, true));
  EXPECT_EQ(std::get<event::RefreshFinished>(events.back()).worst_status, 2);
  EXPECT_EQ(std::get<event::RefreshFinished>(events.back()).rate_limited_until, kNow + 500);
}

// A rejected address falls back to the built-in feed, as does an unset variable. The https prefix
// must be lower case. Plain http needs an exact loopback host and an explicit port: 65535 is
// accepted, 65536 is out of range, and "80x" has trailing characters. A query may directly follow
// the port, and a leading plus sign is allowed.
TEST(FeedUrl, OnlyHttpsOrALoopbackMirror) {
  const std::pair<std::string, bool> cases[] = {
      {"https://mirror.example/feed", true},
      {"HTTPS://mirror.example/feed", false},
      {"http://127.0.0.1:8080/feed", true},
      {"http://localhost:+80", true},
      {"http://[::1]:65535?x", true},
      {"http://[::1]:65536", false},
      {"http://localhost/feed", false},
      {"http://localhost:/feed", false},
      {"http://example.com:80/feed", false},
      {"http://127.0.0.1:80x/feed", false},
      {"http://localhost.example:80/feed", false},
      {std::string("https://\xFF"), false},
  };
  for (const auto& [url, used] : cases) {
    const std::string chosen = release_feed_url([&](std::string_view) { return std::optional<std::string>(url); });
    EXPECT_EQ(chosen, used ? url : std::string(kReleaseInfoFeedUrl)) << url;
  }
  EXPECT_EQ(release_feed_url([](std::string_view) { return std::optional<std::string>(); }), kReleaseInfoFeedUrl);
}

// Two refreshes side by side with the real GitHub source and back-off: releases.json and
// feed-throttle.json read back whole.
TEST_F(FeedRefreshTest, SideBySideRefreshesKeepTheStateFilesWhole) {
  auto certificate = std::make_shared<ts::TestCertificate>();
  ts::TestServer api{certificate};
  api.on_any([](const ts::Request&) {
    // The long body makes the cache file large, so that overlapping writes are more likely to show
    // up as a file that does not parse.
    return ts::text_answer(R"({"tag_name":"v3.0.0","body":")" + std::string(10'000, 'n') + R"("})", 200,
                           "application/json");
  });
  feed.on("GET", kFeedPath, [](const ts::Request&) { return ts::text_answer("down", 503); });
  HttpAgent github = local_agent(certificate->ca_file());
  github.github_api_base = api.base_url() + "/";
  GitHubReleaseSource::Options options;
  options.clock = [this] { return now.load(); };
  auto shared_source = load_release_cache(dir / "data" / "releases.json", github, options);
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> runs;
    for (int i = 0; i < 2; ++i) {
      runs.emplace_back([&] {
        // Each thread builds its own job but shares the state, the source and the data directory,
        // which is where the two can collide. Forcing keeps later rounds from reusing recent
        // answers.
        FeedRefreshJob j = job(false, true);
        j.source = shared_source;
        refresh_release_feed_job(j);
      });
    }
    // Both refreshes must be done before the next round starts and before the files are read.
    for (auto& r : runs) r.join();
  }
  Result<model::CacheFile> cache = model::parse_cache_file(read_file(dir / "data" / "releases.json"));
  ASSERT_TRUE(cache.ok()) << cache.error();
  // One entry each for alpha, beta and the launcher, with none lost to the other thread's save.
  EXPECT_EQ(cache->entries.size(), 3u);
  EXPECT_EQ(cache->entries.at("kesmark/beta").release->tag, "v3.0.0");
  const FeedThrottle throttle = load_feed_throttle(dir / "data" / "feed-throttle.json", now);
  // Only a lower bound is checked for the count itself; the next line requires the file to match
  // the throttle in memory, so the last write must carry the latest state.
  EXPECT_GE(throttle.failures, 1u);
  EXPECT_EQ(throttle.failures, state.throttle.failures);
}

}  // namespace
}  // namespace tolvane::native
