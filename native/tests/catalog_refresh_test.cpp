/*
 * Runs the catalog refresh job against table-driven services and checks the events it posts and
 * the state it leaves behind. Each test fills the fixture's tables, calls run() and then compares
 * the returned events, the recorded service calls and the shared BackendState. The table services
 * hold a reference to the fixture, so a value set between two runs takes effect in the next one.
 * Together the tests pin the event order, the comparison with the running version, the one repeat
 * after a replaced list and the early end after a rejected catalog.
 */
#include "native/backend/catalog_refresh.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "model/version.h"
#include "native/kes_backend/repository_state.h"
#include "profile_state_fixture.h"
#include "request_dispatch_fixture.h"
#include "testsupport/log_capture.h"

namespace tolvane::native {
namespace {

// Stand-ins for installed programs, the repositories, the channel and the launcher's version,
// answering from the fixture's tables.
class CatalogRefresh : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    model::BrandProfile profile = model::builtin_profile();
    profile.apps.resize(3);  // photo, vector, layout
    // A fatal failure here leaves SetUp before the services are filled in; gtest then skips the
    // test body, so no test runs half prepared.
    ASSERT_TRUE(use_base_profile(std::move(profile)));
    services.installed = std::make_shared<TablePrograms>(*this);
    services.repositories = std::make_shared<TableRepositories>(*this);
    services.channel = std::make_shared<TableChannel>(*this);
    services.self_update = std::make_shared<RunningVersion>();
  }

  // "C:/{id}" for the apps in `detected`.
  class TablePrograms final : public InstalledPrograms {
   public:
    explicit TablePrograms(CatalogRefresh& test) : test_(test) {}
    std::optional<model::InstalledApp> detect(const model::BrandProfile&, const model::ProfileApp& app,
                                              const model::Manifest&) override {
      if (!test_.detected.contains(app.id)) return std::nullopt;
      model::InstalledApp found;
      found.location = "C:/" + app.id;
      return found;
    }
    ExpectedDownload expected_download(const model::BrandProfile&, const model::ProfileApp&, BackendState&,
                                       const UserDirs&, model::HostPlatform,
                                       std::span<const model::PackageKind>) override {
      return std::nullopt;
    }
    void report_download_state(const model::BrandProfile&, const model::ProfileApp&, BackendState&, const UserDirs&,
                               model::HostPlatform, std::span<const model::PackageKind>) override {}

   private:
    CatalogRefresh& test_;
  };

  // Records the installed ids of each refresh; the list is replaced `changes_left` times.
  class TableRepositories final : public RepositoryService {
   public:
    explicit TableRepositories(CatalogRefresh& test) : test_(test) {}
    void set_list(std::vector<feed::RepositoryConfig>) override {}
    void add(const std::optional<HttpAgent>&, const std::filesystem::path&, std::string, std::string,
             const std::shared_ptr<BackendState>&) override {}
    std::shared_ptr<const RepositoryRefresh> refresh(const HttpAgent&, const std::filesystem::path&,
                                                     const std::unordered_set<std::string>& installed) override {
      // One entry is added per call, so the size of installed_sets also counts the refreshes.
      test_.installed_sets.emplace_back(installed.begin(), installed.end());
      // The set has no fixed order; sorting lets a test compare the ids with an exact list.
      std::sort(test_.installed_sets.back().begin(), test_.installed_sets.back().end());
      auto refresh = std::make_shared<RepositoryRefresh>();
      refresh->repositories = {feed::default_repository()};
      return refresh;
    }
    bool list_unchanged(const RepositoryRefresh&) override {
      // Zero answers "unchanged" and stays zero, while a positive count drops by one per call and
      // answers "replaced". Starting at 1 the answers are false, true; starting at 2 they are
      // false, false, true.
      return test_.changes_left == 0 || --test_.changes_left < 0;
    }
    Result<void> install_catalog(const RepositoryRefresh&) override {
      if (test_.rejection) return make_error(*test_.rejection);
      return {};
    }

   private:
    CatalogRefresh& test_;
  };

  // Releases from `channel`; every app gets one finding, and "vector" is blocked.
  class TableChannel final : public ChannelService {
   public:
    explicit TableChannel(CatalogRefresh& test) : test_(test) {}
    void refresh(const HttpAgent&, const model::BrandProfile&) override { ++test_.channel_refreshes; }
    CheckOutcome release(const model::BrandProfile&, const model::ProfileApp& app) override {
      const auto found = test_.channel.find(app.id);
      // Leaving an app out of the table is how a test gets this outcome, whose text comes back in
      // the AppCheck event.
      if (found == test_.channel.end()) return CheckNotAvailable{"Refresh the download index"};
      return CheckFound{found->second};
    }
    ChannelFindings builds(std::string_view id) override {
      return ChannelFindings{{{"needs " + std::string(id), "ar"}}, id == "vector"};
    }
    std::optional<std::string> machine_profile_json() override { return std::nullopt; }

   private:
    CatalogRefresh& test_;
  };

  class RunningVersion final : public SelfUpdateService {
   public:
    void run(LauncherUpdateJob) override {}
    // The launcher's offer is judged against this version, so the tags in the version test are
    // chosen around 0.4.1.
    std::optional<model::SemVer> current_version() override { return model::parse_version("0.4.1"); }
    bool recently_attempted(const std::filesystem::path&, const model::Release&) override { return false; }
  };

  // Runs one job to its end and returns the events it posted. The running flag is raised first so
  // that a test can see the job lower it again. Taking the events must leave the queue empty,
  // because some tests run several jobs on one state and expect each result to hold that run's
  // events alone.
  std::vector<BackendEvent> run() {
    state->refresh_running = true;
    kes_backend_job(CatalogRefreshJob{state, "data", offline_agent(), model::active_profile()}, services);
    return state->events.take();
  }

  // gtest builds a new fixture for each test, so nothing carries over between tests, but run()
  // calls inside one test share this state.
  std::shared_ptr<BackendState> state = new_backend_state();
  BackendServices services;
  std::set<std::string> detected;
  std::vector<std::vector<std::string>> installed_sets;
  int changes_left = 0;  // how many checks still find the list replaced
  std::optional<std::string> rejection;
  int channel_refreshes = 0;
  std::map<std::string, model::Release> channel;
};

TEST_F(CatalogRefresh, ACompleteRunReportsEveryAppInItsFixedOrder) {
  detected = {"photo"};
  channel = {
      {"photo", tagged_release("v2.0.0")}, {"layout", tagged_release("v1.0.0")}, {"tolvane", tagged_release("v0.5.0")}};
  // A leftover from an earlier run: the channel has no release for vector, so this entry has to be
  // gone afterwards.
  state->releases.with([](auto& releases) { releases["vector"] = tagged_release("v0.9.0"); });
  state->installed.with([](auto& installed) {
    installed["layout"] = model::InstalledApp{};   // its installation vanished
    installed["retired"] = model::InstalledApp{};  // not in the profile: still counts as installed
  });
  const std::vector<BackendEvent> events = run();
  // All installed results come before the first channel answer, and each app's findings come
  // before its check. The launcher follows the profile's apps, and RefreshFinished closes the run.
  EXPECT_EQ(
      event_names(events),
      (std::vector<std::string>{"RefreshStarted", "RepositoriesRefreshed", "InstalledChanged:photo",
                                "InstalledChanged:vector", "InstalledChanged:layout", "ChannelBuilds:photo",
                                "AppCheck:photo", "ChannelBuilds:vector", "AppCheck:vector", "ChannelBuilds:layout",
                                "AppCheck:layout", "LauncherUpdate", "ChannelBuilds:tolvane", "RefreshFinished"}));
  // The ids given to the repositories already reflect this run's detection: photo was just found,
  // layout was dropped, and retired stays because no profile app stands for it.
  EXPECT_EQ(installed_sets, (std::vector<std::vector<std::string>>{{"photo", "retired"}}));
  EXPECT_EQ(channel_refreshes, 1);

  // The old releases were dropped; the channel's are kept, the launcher's apart.
  const auto releases = state->releases.copy();
  // Photo and layout remain. The launcher's release is stored in launcher_release and would make
  // this 3 if it were also kept here.
  EXPECT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases.at("photo").tag, "v2.0.0");
  EXPECT_EQ(releases.at("layout").tag, "v1.0.0");
  EXPECT_EQ(state->launcher_release.copy()->tag, "v0.5.0");
  const auto installed = state->installed.copy();
  EXPECT_TRUE(installed.contains("photo"));
  EXPECT_FALSE(installed.contains("layout"));

  // The indexes follow the list above: 7 is ChannelBuilds:vector and 8 is AppCheck:vector. An
  // inserted event shifts both, and std::get throws when the type does not match.
  const auto& vector_builds = std::get<event::ChannelBuilds>(events[7]);
  EXPECT_TRUE(vector_builds.blocked);
  EXPECT_EQ(vector_builds.lines, (std::vector<std::pair<std::string, std::string>>{{"needs vector", "ar"}}));
  const auto& vector_check = std::get<event::AppCheck>(events[8]);
  EXPECT_EQ(vector_check.outcome, CheckOutcome(CheckNotAvailable{"Refresh the download index"}));
  EXPECT_FALSE(vector_check.from_release_source);
  const auto& finished = std::get<event::RefreshFinished>(events.back());
  EXPECT_EQ(finished.rate_limited_until, std::nullopt);
  EXPECT_EQ(finished.worst_status, 0);
  // The stored time and the one in the event must be the same value, not two readings of the
  // clock.
  EXPECT_EQ(state->last_refresh.copy(), finished.checked_at);
  EXPECT_FALSE(state->refresh_running);
}

TEST_F(CatalogRefresh, TheLauncherIsOfferedOnlyAStrictlyNewerVersion) {
  const struct {
    const char* tag;
    bool offered;
  } cases[] = {
      {"v0.4.1", false}, {"v0.4.1-rc.1", false}, {"v0.4.0", false}, {"v0.4.2", true}, {"not a version", false}};
  for (const auto& c : cases) {
    channel = {{"tolvane", tagged_release(c.tag)}};
    const std::vector<std::string> names = event_names(run());
    EXPECT_EQ(std::count(names.begin(), names.end(), "LauncherUpdate"), c.offered ? 1 : 0) << c.tag;
    // The cases share one state, so their order matters: the last one follows the accepted v0.4.2
    // and shows that an earlier offer is cleared.
    EXPECT_EQ(state->launcher_release.copy().has_value(), c.offered) << c.tag;
    // The launcher's own row gets its findings but never an AppCheck.
    EXPECT_EQ(std::count(names.begin(), names.end(), "AppCheck:tolvane"), 0);
    EXPECT_EQ(names[names.size() - 2], "ChannelBuilds:tolvane");
  }
}

TEST_F(CatalogRefresh, AListReplacedOnceIsRefreshedAgainAndTwiceEndsTheRun) {
  // The first check finds the list replaced and uses up the count; the check after the second
  // refresh finds it unchanged, and the run goes on to the channel.
  changes_left = 1;
  std::vector<std::string> names = event_names(run());
  EXPECT_EQ(installed_sets.size(), 2u);
  EXPECT_EQ(names.back(), "RefreshFinished");
  EXPECT_EQ(names[1], "RepositoriesRefreshed");

  installed_sets.clear();
  // The first run stored a time. Clearing it lets the last assertions show that the abandoned run
  // stores none.
  state->last_refresh.set(std::nullopt);
  // Both checks now find a replaced list. The run stops after the second refresh without trying a
  // third, and without a RepositoriesRefreshed event.
  changes_left = 2;
  EXPECT_EQ(event_names(run()), (std::vector<std::string>{"RefreshStarted", "RefreshFinished"}));
  EXPECT_EQ(installed_sets.size(), 2u);
  EXPECT_EQ(channel_refreshes, 1);  // only the first run reached the channel
  EXPECT_EQ(state->last_refresh.copy(), std::nullopt);
  EXPECT_FALSE(state->refresh_running);
}

TEST_F(CatalogRefresh, ARejectedCatalogEndsTheRunWithAWarning) {
  // The capture has to exist before run(), since it collects the warning logged during the job.
  testsupport::LogCapture log;
  rejection = "Repository catalog limit reached; restart Tolvane";
  EXPECT_EQ(event_names(run()), (std::vector<std::string>{"RefreshStarted", "RefreshFinished"}));
  EXPECT_EQ(
      log.messages("brindle_launcher_native::backend"),
      (std::vector<std::string>{"Repository catalog rejected: Repository catalog limit reached; restart Tolvane"}));
  // A rejected catalog must not count as a completed refresh, yet the running flag still has to be
  // lowered.
  EXPECT_EQ(state->last_refresh.copy(), std::nullopt);
  EXPECT_FALSE(state->refresh_running);
  EXPECT_EQ(channel_refreshes, 0);
}

}  // namespace
}  // namespace tolvane::native
