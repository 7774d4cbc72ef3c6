#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "model/profile_lookup.h"
#include "native/backend/backend.h"
#include "native/backend/backend_startup.h"
#include "native/install/install_app.h"
#include "native/kes_channel/kes_channel.h"
#include "native/runtime/clock.h"
#include "native/self_update/launcher_installation.h"
#include "platform/path_text.h"
#include "profile_state_fixture.h"
#include "request_dispatch_fixture.h"
#include "test_files.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

// What the fake services were asked to do.
struct Calls {
  std::mutex mutex;
  std::vector<std::string> log;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(line));
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return log;
  }
};

// The shell: records what was started and shown; "Vector.exe" cannot be shown.
class RecordingShell final : public Shell {
 public:
  explicit RecordingShell(Calls& calls) : calls_(calls) {}
  Result<void> open_path(std::string_view path) override {
    calls_.add("reveal " + std::string(path));
    if (path.ends_with("Vector.exe")) return make_error("Vector.exe isn't a usable path");
    return {};
  }
  Result<void> start(platform::Command command) override {
    calls_.add("start " + platform::path_text(command.program));
    return {};
  }
  bool inside_flatpak() override { return false; }

 private:
  Calls& calls_;
};

// Installed programs: nothing is installed, every app's download is kept as "{id}.msi" of 10 bytes,
// and each download-state report is recorded with the number of preferred kinds.
class KeptDownloads final : public InstalledPrograms {
 public:
  explicit KeptDownloads(Calls& calls) : calls_(calls) {}
  std::optional<model::InstalledApp> detect(const model::BrandProfile&, const model::ProfileApp&,
                                            const model::Manifest&) override {
    return std::nullopt;
  }
  ExpectedDownload expected_download(const model::BrandProfile&, const model::ProfileApp& app, BackendState&,
                                     const UserDirs& dirs, model::HostPlatform,
                                     std::span<const model::PackageKind>) override {
    return std::pair{downloads_dir(dirs) / (app.id + ".msi"), std::uint64_t{10}};
  }
  void report_download_state(const model::BrandProfile&, const model::ProfileApp& app, BackendState&, const UserDirs&,
                             model::HostPlatform, std::span<const model::PackageKind> kinds) override {
    calls_.add(app.id + " " + std::to_string(kinds.size()));
  }

 private:
  Calls& calls_;
};

// The launcher's update: records the release and ends the job as the real one does.
class RecordingSelfUpdate final : public SelfUpdateService {
 public:
  explicit RecordingSelfUpdate(Calls& calls) : calls_(calls) {}
  void run(LauncherUpdateJob job) override {
    calls_.add("self-update " + job.release.tag);
    job.state->jobs.with([](auto& jobs) { jobs.erase("tolvane"); });
  }
  std::optional<model::SemVer> current_version() override { return std::nullopt; }
  bool recently_attempted(const fs::path&, const model::Release&) override { return false; }

 private:
  Calls& calls_;
};

// The repositories: records the list set and the additions asked for.
class RecordingRepositories final : public RepositoryService {
 public:
  RecordingRepositories(Calls& calls, fs::path data, std::shared_ptr<BackendState> state)
      : calls_(calls), data_(std::move(data)), state_(std::move(state)) {}
  void set_list(std::vector<feed::RepositoryConfig> list) override {
    calls_.add("set " + std::to_string(list.size()) + " " + list.at(0).id);
  }
  void add(const std::optional<HttpAgent>& agent, const fs::path& data, std::string url, std::string key,
           const std::shared_ptr<BackendState>& job_state) override {
    calls_.add("add " + url + " " + key + (agent ? " agent" : " no agent") + (data == data_ ? " data" : "") +
               (job_state == state_ ? " state" : ""));
  }
  std::shared_ptr<const RepositoryRefresh> refresh(const HttpAgent&, const fs::path&,
                                                   const std::unordered_set<std::string>&) override {
    return nullptr;
  }
  bool list_unchanged(const RepositoryRefresh&) override { return true; }
  Result<void> install_catalog(const RepositoryRefresh&) override { return {}; }

 private:
  Calls& calls_;
  fs::path data_;
  std::shared_ptr<BackendState> state_;
};

// The install jobs: records each and ends it at once.
class RecordingJobs final : public InstallJobRunner {
 public:
  explicit RecordingJobs(Calls& calls) : calls_(calls) {}
  void run(InstallJob job) override {
    // The job's own share of the state: the test may end as soon as the call is recorded.
    job.state->jobs.with([&](auto& jobs) { jobs.erase(job.app.id); });
    calls_.add("install " + job.app.id + (job.uninstall ? " uninstall" : ""));
  }

 private:
  Calls& calls_;
};

model::Release release_tagged(std::string tag) {
  model::Release release;
  release.tag = std::move(tag);
  return release;
}

class RequestDispatch : public ProfileStateTest {
 protected:
  Backend make(bool with_agent = false, bool own_installation = false) {
    Backend::Parts parts;
    parts.dirs = UserDirs{dir / "data", dir / "cache", false};
    if (with_agent) parts.http = offline_agent();
    parts.state = state;
    parts.platform = model::HostPlatform{model::HostOs::Windows, model::HostArch::X64};
    if (own_installation) {
      parts.own_installation = std::make_shared<const OwnInstallation>();
    }
    parts.install_jobs = std::make_shared<RecordingJobs>(calls);
    parts.services = services;
    return Backend(std::move(parts));
  }

  void register_job(const std::string& id, std::uint8_t value = kJobRun) {
    state->jobs.with([&](auto& jobs) { jobs.emplace(id, std::make_shared<JobControl>(value)); });
  }
  std::uint8_t control_of(const std::string& id) {
    return state->jobs.with([&](auto& jobs) { return jobs.at(id)->load(); });
  }

  testsupport::TempDir dir;
  std::shared_ptr<BackendState> state = new_backend_state();
  BackendServices services;
  Calls calls;
};

TEST_F(RequestDispatch, PauseNeverOverridesCancelAndCancelOverridesPause) {
  Backend backend = make();
  const struct {
    std::vector<BackendRequest> requests;
    std::uint8_t control;
  } cases[] = {
      {{request::Pause{"photo"}}, kJobPause},
      {{request::Cancel{"photo"}}, kJobCancel},
      {{request::Pause{"photo"}, request::Cancel{"photo"}}, kJobCancel},
      {{request::Cancel{"photo"}, request::Pause{"photo"}}, kJobCancel},
      {{request::Pause{"photo"}, request::Pause{"photo"}}, kJobPause},
  };
  for (const auto& c : cases) {
    register_job("photo");
    for (const BackendRequest& r : c.requests) backend.submit(r);
    EXPECT_EQ(control_of("photo"), c.control);
    EXPECT_TRUE(backend.take_events().empty());  // the job itself reports how it ended
    state->jobs.with([](auto& jobs) { jobs.clear(); });
  }
}

TEST_F(RequestDispatch, CancelWithoutAJobDiscardsTheKeptDownloadAndSaysSo) {
  const fs::path downloads = dir / "cache" / "downloads";
  fs::create_directories(downloads);
  test_files::write_file(downloads, "photo.msi", std::string(10, 'p'));
  test_files::write_file(downloads, "photo.msi.10.part", std::string(4, 'p'));
  test_files::write_file(downloads, "other.msi", "o");
  services.installed = std::make_shared<KeptDownloads>(calls);
  Backend backend = make();
  for (const char* id : {"photo", "no-such-app"}) {
    backend.submit(request::Cancel{id});
    EXPECT_EQ(event_names(backend.take_events()),
              (std::vector<std::string>{std::string("PartialDownload:") + id, std::string("DownloadReady:") + id}));
  }
  EXPECT_FALSE(fs::exists(downloads / "photo.msi"));
  EXPECT_FALSE(fs::exists(downloads / "photo.msi.10.part"));
  EXPECT_TRUE(fs::exists(downloads / "other.msi"));
}

TEST_F(RequestDispatch, LaunchAndRevealAnswerWithTheirNotices) {
  const fs::path program = test_files::write_file(dir.path(), "Photo.exe", "binary");
  services.shell = std::make_shared<RecordingShell>(calls);
  Backend backend = make();
  const auto notices = [&] {
    std::vector<std::string> texts;
    for (const BackendEvent& event : backend.take_events()) {
      const auto& notice = std::get<event::Notice>(event);
      EXPECT_TRUE(notice.is_error);
      texts.push_back(notice.app_id + ": " + notice.message);
    }
    return texts;
  };

  backend.submit(request::Launch{"no-such-app"});
  backend.submit(request::Reveal{"photo"});  // not installed: nothing to show
  EXPECT_TRUE(notices().empty());
  backend.submit(request::Launch{"photo"});
  EXPECT_EQ(notices(), (std::vector<std::string>{"photo: Photo isn't installed"}));

  model::InstalledApp photo;
  photo.location = platform::path_text(program);
  model::InstalledApp vector;
  vector.location = platform::path_text(test_files::write_file(dir.path(), "Vector.exe", "binary"));
  model::InstalledApp gone;
  gone.location = platform::path_text(dir / "gone" / "Layout.exe");
  state->installed.with([&](auto& installed) {
    installed["photo"] = photo;
    installed["vector"] = vector;
    installed["layout"] = gone;
  });
  backend.submit(request::Launch{"photo"});
  backend.submit(request::Reveal{"photo"});
  EXPECT_TRUE(notices().empty());
  backend.submit(request::Reveal{"vector"});
  backend.submit(request::Reveal{"layout"});
  backend.submit(request::Launch{"layout"});
  EXPECT_EQ(notices(), (std::vector<std::string>{
                           "vector: Couldn't show it: Vector.exe isn't a usable path",
                           "layout: Couldn't show it: it isn't a file on this computer",
                           "layout: Layout isn't where it was installed (" + gone.location + ")",
                       }));
  EXPECT_EQ(calls.taken(), (std::vector<std::string>{"start " + photo.location, "reveal " + photo.location,
                                                     "reveal " + vector.location}));
}

TEST_F(RequestDispatch, WithoutServicesLaunchRevealAndRepositoriesSayTheyAreNotAvailable) {
  testsupport::LogCapture log;
  const fs::path program = test_files::write_file(dir.path(), "Photo.exe", "binary");
  model::InstalledApp photo;
  photo.location = platform::path_text(program);
  state->installed.with([&](auto& installed) { installed["photo"] = photo; });
  Backend backend = make();
  backend.submit(request::Launch{"photo"});
  backend.submit(request::Reveal{"photo"});
  backend.submit(request::AddRepository{"https://repo.example/r.json", "KEY"});
  std::vector<std::string> texts;
  for (const BackendEvent& event : backend.take_events()) {
    if (const auto* notice = std::get_if<event::Notice>(&event)) {
      EXPECT_TRUE(notice->is_error);
      texts.push_back(notice->message);
    } else {
      const auto& added = std::get<event::RepositoryAdded>(event);
      ASSERT_FALSE(added.result);
      texts.push_back(added.result.error());
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Couldn't open Photo: starting apps isn't available",
                                             "Couldn't show it: the file manager isn't available",
                                             "Adding repositories isn't available"}));
  EXPECT_EQ(log.messages("brindle_launcher_native::backend"),
            (std::vector<std::string>{"starting apps isn't available in this build",
                                      "showing files isn't available in this build",
                                      "adding repositories isn't available in this build"}));
}

TEST_F(RequestDispatch, UpdateLauncherNeedsAnOwnInstallationAKnownReleaseAndNoRunningUpdate) {
  services.self_update = std::make_shared<RecordingSelfUpdate>(calls);
  {
    Backend backend = make(false, false);
    state->launcher_release.set(release_tagged("v9.0.0"));
    backend.submit(request::UpdateLauncher{});
    const std::vector<BackendEvent> events = backend.take_events();
    ASSERT_EQ(events.size(), 1u);
    const auto& notice = std::get<event::Notice>(events[0]);
    EXPECT_EQ(notice.message, "this copy of Tolvane can't update itself; download the new version instead");
    EXPECT_EQ(notice.app_id, "tolvane");
  }
  Backend backend = make(false, true);
  state->launcher_release.set(std::nullopt);
  backend.submit(request::UpdateLauncher{});  // nothing known to update to
  state->launcher_release.set(release_tagged("v9.0.0"));
  register_job("tolvane");
  backend.submit(request::UpdateLauncher{});  // already running
  EXPECT_TRUE(backend.take_events().empty());
  EXPECT_TRUE(calls.taken().empty());
  state->jobs.with([](auto& jobs) { jobs.clear(); });
  backend.submit(request::UpdateLauncher{});
  take_until([&] { return backend.take_events(); }, [&](const auto&) { return !calls.taken().empty(); });
  EXPECT_EQ(calls.taken(), (std::vector<std::string>{"self-update v9.0.0"}));
}

TEST_F(RequestDispatch, ScreenshotsAreFetchedOncePerAppAndRun) {
  model::BrandProfile pictured = model::builtin_profile();
  model::ProfileDetails photo;
  photo.id = "photo";
  photo.pictures = {{"canvas", "The canvas"}, {"layers", "Layers"}};
  pictured.details.insert(pictured.details.begin(), photo);
  ASSERT_TRUE(use_base_profile(std::move(pictured)));
  Backend backend = make();  // without an agent every picture fails
  const model::ProfileDetails* details = model::find_product_details(*model::active_profile(), "photo");
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(details->pictures.size(), 2u);
  backend.submit(request::FetchScreenshots{"photo"});
  backend.submit(request::FetchScreenshots{"photo"});
  backend.submit(request::FetchScreenshots{"no-such-app"});
  std::vector<BackendEvent> events = take_until(
      [&] { return backend.take_events(); }, [&](const auto& all) { return all.size() >= details->pictures.size(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a second job would have pushed by now
  for (BackendEvent& late : backend.take_events()) events.push_back(std::move(late));
  EXPECT_EQ(events.size(), details->pictures.size());
  for (const BackendEvent& event : events) EXPECT_EQ(std::get<event::Screenshot>(event).app_id, "photo");
  // A failed fetch is not tried again in this run.
  backend.submit(request::FetchScreenshots{"photo"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(backend.take_events().empty());
}

TEST_F(RequestDispatch, InstallAndUninstallGoThroughOneJobPerApp) {
  testsupport::LogCapture log;
  Backend backend = make();
  register_job("photo");
  backend.submit(request::Install{"photo"});  // already has a job: ignored
  backend.submit(request::Install{"no-such-app"});
  state->jobs.with([](auto& jobs) { jobs.clear(); });
  backend.submit(request::Uninstall{"vector"});
  take_until([&] { return backend.take_events(); }, [&](const auto&) { return !calls.taken().empty(); });
  EXPECT_EQ(calls.taken(), (std::vector<std::string>{"install vector uninstall"}));
  EXPECT_EQ(log.messages("brindle_launcher_native::backend"),
            (std::vector<std::string>{"Photo: starting install/update job", "Vector: starting uninstall job"}));
}

TEST_F(RequestDispatch, PreferencesReportEveryAppAndForceARefreshOnlyWhenPrereleasesChange) {
  services.installed = std::make_shared<KeptDownloads>(calls);
  Backend backend = make(true);
  state->last_refresh.set(static_cast<std::int64_t>(unix_now()));  // a refresh just ended
  backend.submit(request::SetInstallPreferences{{model::PackageKind::Msi, model::PackageKind::Msi}, true, false});
  std::vector<std::string> expected;
  for (const model::ProfileApp& app : model::active_profile()->apps) expected.push_back(app.id + " 2");
  EXPECT_EQ(calls.taken(), expected);
  EXPECT_EQ(preferences_snapshot(*state),
            (InstallPreferences{{model::PackageKind::Msi, model::PackageKind::Msi}, true, false}));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(backend.take_events().empty());  // kinds and keep_installers alone start no refresh

  backend.submit(request::SetInstallPreferences{{}, true, true});
  const std::vector<BackendEvent> events = take_until(
      [&] { return backend.take_events(); }, [](const auto& all) { return has_event<event::RefreshFinished>(all); });
  EXPECT_EQ(event_names(events), (std::vector<std::string>{"RefreshStarted", "RefreshFinished"}));
}

TEST_F(RequestDispatch, RefreshKeepsToTheIntervalAndNeverRunsTwice) {
  Backend backend = make(true);
  // The last refresh as seconds before the moment of each request, so that a slow machine does not
  // move a case across the interval's edge.
  const struct {
    std::optional<std::int64_t> ago;
    bool force;
    bool running;
    bool starts;
  } cases[] = {
      {std::nullopt, false, false, true}, {239, false, false, false},   {300, false, false, true},
      {239, true, false, true},           {-3600, false, false, false}, {-3600, true, false, true},
      {std::nullopt, true, true, false},
  };
  for (const auto& c : cases) {
    const auto now = static_cast<std::int64_t>(unix_now());
    state->last_refresh.set(c.ago ? std::optional<std::int64_t>(now - *c.ago) : std::nullopt);
    state->refresh_running = c.running;
    backend.submit(request::Refresh{c.force});
    if (c.starts) {
      const std::vector<BackendEvent> events =
          take_until([&] { return backend.take_events(); },
                     [](const auto& all) { return has_event<event::RefreshFinished>(all); });
      EXPECT_EQ(event_names(events), (std::vector<std::string>{"RefreshStarted", "RefreshFinished"}));
      EXPECT_FALSE(state->refresh_running);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_TRUE(backend.take_events().empty()) << c.force;
      EXPECT_EQ(state->refresh_running.load(), c.running);
    }
  }
}

TEST_F(RequestDispatch, CatalogModeWithoutHttpsRefreshesNothing) {
  Backend backend = make(false);
  backend.submit(request::Refresh{true});
  backend.submit(request::Refresh{false});
  EXPECT_TRUE(backend.take_events().empty());
  EXPECT_FALSE(state->refresh_running);
}

TEST_F(RequestDispatch, ReleaseFeedModeWithoutHttpsAnswersEveryBuiltInAppAtEachRefresh) {
  model::BrandProfile release_feed = model::builtin_profile();
  release_feed.catalog_override = false;
  ASSERT_TRUE(use_base_profile(std::move(release_feed)));
  Backend backend = make(false);
  for (bool force : {false, true, false}) {
    backend.submit(request::Refresh{force});
    const std::vector<BackendEvent> events = backend.take_events();
    ASSERT_EQ(events.size(), model::builtin_profile().apps.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      const auto& check = std::get<event::AppCheck>(events[i]);
      EXPECT_EQ(check.app_id, model::builtin_profile().apps[i].id);
      EXPECT_EQ(check.outcome, CheckOutcome(CheckNotAvailable{"secure connections aren't available"}));
      EXPECT_TRUE(check.from_release_source);
    }
  }
  EXPECT_FALSE(state->refresh_running);
}

TEST_F(RequestDispatch, RepositoryRequestsReachTheirServices) {
  services.repositories = std::make_shared<RecordingRepositories>(calls, dir / "data", state);
  Backend backend = make();
  backend.submit(request::SetRepositories{{feed::default_repository()}});
  EXPECT_EQ(calls.taken(), (std::vector<std::string>{"set 1 kesmark"}));
  backend.submit(request::AddRepository{"https://repo.example/r.json", "KEY"});
  take_until([&] { return backend.take_events(); }, [&](const auto&) { return calls.taken().size() == 2; });
  EXPECT_EQ(calls.taken().back(), "add https://repo.example/r.json KEY no agent data state");
}

TEST_F(RequestDispatch, DownloadCacheAndScanRunOnWorkers) {
  Backend backend = make();
  backend.submit(request::DownloadCache{DownloadCacheAction::Inspect});
  std::vector<BackendEvent> events =
      take_until([&] { return backend.take_events(); }, [](const auto& all) { return !all.empty(); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<event::DownloadCacheState>(events[0]).folder, platform::path_text(dir / "cache" / "downloads"));

  state->scan_running = true;  // a scan runs: the request is dropped
  backend.submit(request::ScanInstalled{});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(backend.take_events().empty());
  EXPECT_TRUE(state->scan_running);
}

// The program leaves no service out: a null one would only say "not available".
TEST(ProgramBackendServices, EveryServiceIsThere) {
  KesChannel channel;
  const BackendServices services =
      program_backend_services(channel, std::make_shared<const InstallSystem>(program_install_system(channel)));
  EXPECT_TRUE(services.repositories);
  EXPECT_TRUE(services.channel);
  EXPECT_TRUE(services.installed);
  EXPECT_TRUE(services.shell);
  EXPECT_TRUE(services.self_update);
}

}  // namespace
}  // namespace tolvane::native
