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
    BrandProfile profile = builtin_profile();
    profile.apps.resize(count);
    profile.catalog_override = catalog_mode;
    reset_profile_state_for_tests();
    ASSERT_TRUE(use_base_profile(std::move(profile)));
  }
  void run() {
    state->scan_running = true;
    startup_scan_job(StartupScanJob{state, dirs, {{PackageKind::Msi}, false, false}, HostPlatform{}}, services);
  }

  testsupport::TempDir dir;
  UserDirs dirs{dir / "data", dir / "cache", false};
  std::shared_ptr<BackendState> state = new_backend_state();
  BackendServices services{};
  std::vector<std::string> kinds_seen;

  void SetUp() override {
    ProfileStateTest::SetUp();
    services.machine_profile_json = [] { return std::optional<std::string>(R"({"os":"windows"})"); };
    // "photo" is installed; every other app is not.
    services.detect_installed_version = [](const ProfileApp& app, const Manifest&) -> std::optional<InstalledApp> {
      if (app.id != "photo") return std::nullopt;
      InstalledApp installed;
      installed.location = "C:/Photo/Photo.exe";
      return installed;
    };
    services.report_download_state = [this](const ProfileApp& app, BackendState& s, const UserDirs&, HostPlatform,
                                            std::span<const PackageKind> kinds) {
      kinds_seen.push_back(app.id + ":" + std::to_string(kinds.size()));
      push_backend_event(s.events, event::PartialDownload{std::nullopt, app.id});
      push_backend_event(s.events, event::DownloadReady{app.id, false});
    };
  }
};

TEST_F(StartupScan, CatalogModeSendsTheMachineThenInstallationsThenDownloads) {
  profile_of(3, true);
  // "vector" vanished since the last scan.
  state->installed.with([](auto& installed) { installed["vector"] = InstalledApp{}; });
  run();
  EXPECT_EQ(event_names(state->events.take()),
            (std::vector<std::string>{"MachineProfile", "InstalledChanged:photo", "InstalledChanged:vector",
                                      "InstalledChanged:layout", "PartialDownload:photo", "DownloadReady:photo",
                                      "PartialDownload:vector", "DownloadReady:vector", "PartialDownload:layout",
                                      "DownloadReady:layout"}));
  const auto installed = state->installed.copy();
  EXPECT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed.at("photo").location, "C:/Photo/Photo.exe");
  EXPECT_EQ(kinds_seen, (std::vector<std::string>{"photo:1", "vector:1", "layout:1"}));
  EXPECT_FALSE(state->scan_running);
}

TEST_F(StartupScan, AProfileWithoutAppsOrAProfileThatCannotBeWritten) {
  profile_of(0, true);
  run();
  EXPECT_EQ(event_names(state->events.take()), (std::vector<std::string>{"MachineProfile"}));
  EXPECT_FALSE(state->scan_running);

  services.machine_profile_json = [] { return std::optional<std::string>(); };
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
  reset_profile_state_for_tests();
  profile_of(1, true);
  run();
  EXPECT_TRUE(fs::exists(new_installer));
}

}  // namespace
}  // namespace tolvane::native
