/*
 * Runs the startup scan job against two fake services and checks the events it queues and the
 * state it leaves. The fixture installs a base profile cut to the first few apps, then runs the
 * job in the calling thread, so a test can take the events as soon as run() returns. The fakes
 * hold a reference back to the fixture: one hands out its machine_json, the other records its
 * calls in kinds_seen. The profile must be set before run(), because run() copies the active
 * profile into the job. Expected events are compared as an ordered list, so their order is part of
 * the contract.
 */
#include "native/backend/startup_scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "profile_state_fixture.h"
#include "request_dispatch_fixture.h"
#include "test_files.h"
#include "testsupport/file_times.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

class StartupScan : public ProfileStateTest {
 protected:
  // A base profile of the first `count` built-in apps.
  void profile_of(std::size_t count, bool catalog_mode) {
    // The built-in order matters: the tests rely on the first three apps being photo, vector and
    // layout, in that order.
    model::BrandProfile profile = model::builtin_profile();
    profile.apps.resize(count);
    profile.catalog_override = catalog_mode;
    // The reset comes before use_base_profile so that a test can call this helper more than once,
    // each time starting without the profile the earlier call installed.
    testsupport::reset_profile_state();
    ASSERT_TRUE(use_base_profile(std::move(profile)));
  }
  void run() {
    // Set by hand as the precondition of the job. The tests then expect false, which proves that
    // the job itself clears the flag when it ends.
    state->scan_running = true;
    StartupScanJob job{state, dirs, {{model::PackageKind::Msi}, false, false}, model::HostPlatform{}, {}};
    job.profile = model::active_profile();
    startup_scan_job(job, services);
  }

  testsupport::TempDir dir;
  // Built from `dir`, which therefore has to be declared first; members are initialised in
  // declaration order.
  UserDirs dirs{dir / "data", dir / "cache", false};
  std::shared_ptr<BackendState> state = new_backend_state();
  BackendServices services{};
  std::vector<std::string> kinds_seen;

  // What the fake channel answers. A test sets it to nullopt to stand for a machine profile that
  // could not be written, and then no MachineProfile event is expected.
  std::optional<std::string> machine_json = R"({"os":"windows"})";

  // The base set-up runs first. The fakes are handed *this and read the fixture's members at call
  // time, so a test may change machine_json between two runs.
  void SetUp() override {
    ProfileStateTest::SetUp();
    services.channel = std::make_shared<MachineOnly>(*this);
    services.installed = std::make_shared<PhotoInstalled>(*this);
  }

  // The channel as far as the scan reaches it: the machine profile, `machine_json`.
  class MachineOnly final : public ChannelService {
   public:
    explicit MachineOnly(StartupScan& test) : test_(test) {}
    void refresh(const HttpAgent&, const model::BrandProfile&) override {}
    CheckOutcome release(const model::BrandProfile&, const model::ProfileApp&) override { return CheckNotAvailable{}; }
    ChannelFindings builds(std::string_view) override { return {}; }
    std::optional<std::string> machine_profile_json() override { return test_.machine_json; }

   private:
    StartupScan& test_;
  };

  // "photo" is installed; every other app is not. Each download report is recorded.
  class PhotoInstalled final : public InstalledPrograms {
   public:
    explicit PhotoInstalled(StartupScan& test) : test_(test) {}
    std::optional<model::InstalledApp> detect(const model::BrandProfile&, const model::ProfileApp& app,
                                              const model::Manifest&) override {
      if (app.id != "photo") return std::nullopt;
      model::InstalledApp installed;
      installed.location = "C:/Photo/Photo.exe";
      return installed;
    }
    // No download is ever expected here, so the events about downloads come from
    // report_download_state alone.
    ExpectedDownload expected_download(const model::BrandProfile&, const model::ProfileApp&, BackendState&,
                                       const UserDirs&, model::HostPlatform,
                                       std::span<const model::PackageKind>) override {
      return std::nullopt;
    }
    void report_download_state(const model::BrandProfile&, const model::ProfileApp& app, BackendState& s,
                               const UserDirs&, model::HostPlatform,
                               std::span<const model::PackageKind> kinds) override {
      // Stores the app and the number of package kinds passed in, such as "photo:1" for the single
      // Msi kind that run() puts in the job.
      test_.kinds_seen.push_back(app.id + ":" + std::to_string(kinds.size()));
      push_backend_event(s.events, event::PartialDownload{std::nullopt, app.id});
      push_backend_event(s.events, event::DownloadReady{app.id, false});
    }

   private:
    StartupScan& test_;
  };
};

TEST_F(StartupScan, CatalogModeSendsTheMachineThenInstallationsThenDownloads) {
  profile_of(3, true);
  // "vector" vanished since the last scan.
  state->installed.with([](auto& installed) { installed["vector"] = model::InstalledApp{}; });
  run();
  // All InstalledChanged events come before the first download event. Layout gets one too, though
  // it was installed neither before nor after, so the event is sent per app and not per change.
  EXPECT_EQ(event_names(state->events.take()),
            (std::vector<std::string>{"MachineProfile", "InstalledChanged:photo", "InstalledChanged:vector",
                                      "InstalledChanged:layout", "PartialDownload:photo", "DownloadReady:photo",
                                      "PartialDownload:vector", "DownloadReady:vector", "PartialDownload:layout",
                                      "DownloadReady:layout"}));
  const auto installed = state->installed.copy();
  // The seeded "vector" record is gone and "layout" added none, which leaves the one app the fake
  // detects.
  EXPECT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed.at("photo").location, "C:/Photo/Photo.exe");
  EXPECT_EQ(kinds_seen, (std::vector<std::string>{"photo:1", "vector:1", "layout:1"}));
  EXPECT_FALSE(state->scan_running);
}

TEST_F(StartupScan, AProfileWithoutAppsOrAProfileThatCannotBeWritten) {
  // With no apps the per-app steps send nothing, but the machine profile still goes out and the
  // running flag is still cleared.
  profile_of(0, true);
  run();
  EXPECT_EQ(event_names(state->events.take()), (std::vector<std::string>{"MachineProfile"}));
  EXPECT_FALSE(state->scan_running);

  machine_json = std::nullopt;
  profile_of(1, true);
  run();
  EXPECT_EQ(event_names(state->events.take()),
            (std::vector<std::string>{"InstalledChanged:photo", "PartialDownload:photo", "DownloadReady:photo"}));
}

TEST_F(StartupScan, ReleaseFeedModePrunesOldDownloadsAndSendsNoMachine) {
  const fs::path downloads = dir / "cache" / "downloads";
  fs::create_directories(downloads);
  const auto now = fs::file_time_type::clock::now();
  const fs::path old_installer = test_files::write_file(downloads, "old.msi", "o");
  const fs::path new_installer = test_files::write_file(downloads, "new.msi", "n");
  const fs::path old_partial = test_files::write_file(downloads, "old.msi.5.part", "p");
  // The ages sit on both sides of the limit for finished installers: 8 days is pruned and 6 days
  // is kept. The partial file survives at 29 days, so it is not held to the same limit.
  testsupport::set_last_write_time(old_installer, now - std::chrono::hours(24 * 8));
  testsupport::set_last_write_time(new_installer, now - std::chrono::hours(24 * 6));
  testsupport::set_last_write_time(old_partial, now - std::chrono::hours(24 * 29));
  profile_of(1, false);
  run();
  EXPECT_EQ(event_names(state->events.take()),
            (std::vector<std::string>{"InstalledChanged:photo", "PartialDownload:photo", "DownloadReady:photo"}));
  EXPECT_FALSE(fs::exists(old_installer));
  EXPECT_TRUE(fs::exists(new_installer));
  EXPECT_TRUE(fs::exists(old_partial));

  // Catalog mode leaves the folder alone.
  testsupport::set_last_write_time(new_installer, now - std::chrono::hours(24 * 60));
  testsupport::reset_profile_state();
  profile_of(1, true);
  run();
  // At 60 days this installer is far older than the one pruned above, so only the change of mode
  // can explain that it is still there.
  EXPECT_TRUE(fs::exists(new_installer));
}

}  // namespace
}  // namespace tolvane::native
