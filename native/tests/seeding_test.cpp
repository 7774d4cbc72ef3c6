/*
 * Checks how the app list is filled at start from what earlier runs left on disk, without a
 * network request. Entries come from the cached feed.json first, and apps it can't answer for are
 * looked up in the release cache under their renamed repositories. A test chooses the mode, writes
 * the feed, loads the fake source, calls seed_builtin_apps and reads the outcome from the shared
 * BackendState. The state and the source outlive each Backend, so events have to be taken between
 * two seedings for the second list to stand alone.
 */
#include "native/backend/seeding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "model/brand_profile.h"
#include "model/version.h"
#include "native/backend/backend.h"
#include "native/runtime/clock.h"
#include "native/source/release_source.h"
#include "profile_state_fixture.h"
#include "request_dispatch_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

// Unix seconds as RFC 3339 text in UTC.
std::string rfc3339(std::int64_t seconds) {
  // Rounding down to whole days splits the time into a date and a time of day from 0 to 86399
  // seconds. For example, 1700000000 is day 19675 plus 80000 seconds, which gives
  // 2023-11-14T22:13:20Z.
  const auto time = std::chrono::sys_seconds(std::chrono::seconds(seconds));
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss clock(time - day);
  char text[96];
  // The casts give the variadic call the exact types the format names, since the count types of
  // chrono differ between libraries.
  std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()));
  return text;
}

// The GitHub cache of earlier runs, by repository.
class CacheOnlySource final : public ReleaseSource {
 public:
  // A call here fails the running test at once; the returned error only lets the seeding code
  // finish.
  ReleaseLookup fetch_releases(const std::string&, bool) override {
    ADD_FAILURE() << "seeding must not reach the network";
    return {make_error("offline"), SourceStatus::Fallback};
  }
  // There are two kinds of "nothing": an empty outer optional means the repository was never
  // cached, while an entry that holds an empty answer means it was cached as having no release.
  // The question is recorded before the lookup, so misses show up in `asked` too.
  std::optional<ReleaseAnswer> cached_releases(const std::string& repo, bool prereleases) override {
    asked.push_back(repo + (prereleases ? "+pre" : ""));
    const auto found = saved.find(repo);
    if (found == saved.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::int64_t> rate_limited_now() override { return std::nullopt; }
  void save_release_cache() override {}

  std::map<std::string, ReleaseAnswer> saved;
  std::vector<std::string> asked;
};

class Seeding : public ProfileStateTest {
 protected:
  // The built-in profile is in catalog mode, so a test that skips this call runs in that mode.
  void release_feed_mode() {
    model::BrandProfile profile = model::builtin_profile();
    profile.catalog_override = false;
    ASSERT_TRUE(use_base_profile(std::move(profile)));
  }
  // Without a source, both the agent and the release source stay unset, as on a system without
  // HTTPS. The state is shared with the fixture so that tests can read events and releases
  // afterwards.
  Backend make(bool with_source) {
    Backend::Parts parts;
    parts.dirs = UserDirs{dir / "data", dir / "cache", false};
    parts.state = state;
    if (with_source) {
      parts.http = offline_agent();
      parts.release_source = source;
    }
    return Backend(std::move(parts));
  }
  // feed.json in the cache: "photo" fresh, "vector" coming soon, "layout" a day and more old,
  // and the repository of "layout" renamed.
  void write_feed() {
    // The times follow the real clock because seeding compares them with it. 90'000 seconds are 25
    // hours, an hour past the one-day limit, so the entry for "layout" is too old to use.
    const std::int64_t now = static_cast<std::int64_t>(unix_now());
    const std::string fresh = rfc3339(now - 60);
    const std::string stale = rfc3339(now - 90'000);
    test_files::write_file(dir / "cache", "feed.json",
                           R"({"release_info":{"apps":{)"
                           R"("photo":{"repo":"kesmark/photo","app_last_fetched":")" +
                               fresh +
                               R"(","latest_release":{"tag":"v2.0.0"}},)"
                               R"("vector":{"repo":"kesmark/vector","app_last_fetched":")" +
                               fresh +
                               R"("},)"
                               R"("layout":{"repo":"kesmark/layout","app_last_fetched":")" +
                               stale +
                               R"(","latest_release":{"tag":"v1.0.0"}}}},)"
                               R"("repo_renames":[{"old_name":"kesmark/layout","new_name":"kesmark/pages"}],)"
                               R"("important_notices":{"announcements":[{"title":"Hello"}],"alerts":[]}})");
  }

  testsupport::TempDir dir;
  std::shared_ptr<BackendState> state = new_backend_state();
  std::shared_ptr<CacheOnlySource> source = std::make_shared<CacheOnlySource>();
};

// Both a usable feed and a cached release are in place, so the empty event list is due to the mode
// and not to a lack of data.
TEST_F(Seeding, CatalogModeSeedsNothing) {
  std::filesystem::create_directories(dir / "cache");
  write_feed();
  source->saved["kesmark/photo"] = tagged_release("v1.0.0");
  const Backend backend = make(true);
  seed_builtin_apps(backend, *model::active_profile());
  EXPECT_TRUE(state->events.take().empty());
  EXPECT_TRUE(source->asked.empty());
}

TEST_F(Seeding, TheCachedFeedFirstThenTheReleaseCacheAfterRenames) {
  release_feed_mode();
  std::filesystem::create_directories(dir / "cache");
  write_feed();
  source->saved["kesmark/pages"] = tagged_release("v1.5.0");
  // Stores an entry with an empty answer, which is why "cad" is reported as coming soon below;
  // without the entry there would be no event for it.
  source->saved["kesmark/cad"] = std::nullopt;  // cached as having no release
  const Backend backend = make(true);
  seed_builtin_apps(backend, *model::active_profile());

  const std::vector<BackendEvent> events = state->events.take();
  EXPECT_EQ(event_names(events), (std::vector<std::string>{"AppCheck:photo", "AppCheck:vector", "AppCheck:layout",
                                                           "AppCheck:cad", "FeedRefreshed"}));
  // "layout" has v1.0.0 in its stale feed entry and v1.5.0 in the release cache under its new
  // name, so the tag shows which of the two was used. from_release_source tells the same.
  const auto check = [&](std::size_t i) { return std::get<event::AppCheck>(events.at(i)); };
  EXPECT_EQ(std::get<CheckFound>(check(0).outcome).release.tag, "v2.0.0");
  EXPECT_FALSE(check(0).from_release_source);
  EXPECT_TRUE(std::holds_alternative<CheckComingSoon>(check(1).outcome));
  EXPECT_FALSE(check(1).from_release_source);
  EXPECT_EQ(std::get<CheckFound>(check(2).outcome).release.tag, "v1.5.0");
  EXPECT_TRUE(check(2).from_release_source);
  EXPECT_TRUE(std::holds_alternative<CheckComingSoon>(check(3).outcome));
  EXPECT_EQ(std::get<event::FeedRefreshed>(events.back()).notices.size(), 1u);

  // Only releases are kept; "coming soon" leaves nothing behind.
  const auto releases = state->releases.copy();
  EXPECT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases.at("photo").tag, "v2.0.0");
  EXPECT_EQ(releases.at("layout").tag, "v1.5.0");
  EXPECT_FALSE(releases.contains("vector"));
  // The renamed repository is asked for, never the old name; no pre-releases before any preference.
  EXPECT_NE(std::find(source->asked.begin(), source->asked.end(), "kesmark/pages"), source->asked.end());
  EXPECT_EQ(std::find(source->asked.begin(), source->asked.end(), "kesmark/layout"), source->asked.end());
  // Seeding doesn't count as a refresh: the running flag stays down and no last refresh is
  // recorded.
  EXPECT_FALSE(state->refresh_running);
  EXPECT_FALSE(state->last_refresh.copy().has_value());
}

TEST_F(Seeding, WithoutFeedOrSourceOnlyWhatIsKnownIsSeeded) {
  release_feed_mode();
  {
    // The source knows only "cad", so the other apps get no event at all instead of an error.
    const Backend backend = make(true);
    source->saved["kesmark/cad"] = tagged_release("v3.0.0");
    seed_builtin_apps(backend, *model::active_profile());
    EXPECT_EQ(event_names(state->events.take()),
              (std::vector<std::string>{"AppCheck:cad"}));  // no feed: no FeedRefreshed
  }
  std::filesystem::create_directories(dir / "cache");
  write_feed();
  // The source object still holds "cad", but this backend isn't given it. "layout" is left out as
  // well, since its feed entry is stale and nothing else can answer for it.
  const Backend backend = make(false);  // without HTTPS there is no release source
  seed_builtin_apps(backend, *model::active_profile());
  EXPECT_EQ(event_names(state->events.take()),
            (std::vector<std::string>{"AppCheck:photo", "AppCheck:vector", "FeedRefreshed"}));
}

}  // namespace
}  // namespace tolvane::native
