// The events the engine sends for start-up, a refresh with a user repository, an install that is
// paused and resumed, and an uninstall (as the engine's own end-to-end test records them), fed to
// the application state frame by frame, with the library rows checked after each step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_test_fixture.h"
#include "feed/machine_profile.h"
#include "native/kes_backend/repository_state.h"
#include "ui/app/app_labels.h"
#include "ui/app/app_state.h"
#include "ui/app/pending_updates.h"

namespace tolvane::ui {
namespace {

namespace ev = native::event;
using testing::AppTest;
using Stage = native::ProgressStage;

// 3 MiB, 3'145'728 bytes. The release's asset and the download progress events both use it, so the
// totals the row shows agree with the catalog.
constexpr std::uint64_t kInstallerSize = 3 * 1024 * 1024;

// What the user sees of one row.
struct Seen {
  AppState state;
  std::string status;
  StatusTone tone;
  // Empty when the row has no label to show, which is different from an empty string.
  std::optional<std::string> latest;
  std::optional<std::string> installed;

  // Compares all five fields, so one EXPECT_EQ checks the whole row and a change in any column
  // fails it.
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets a failed EXPECT_EQ print readable rows. It must stay in the namespace of Seen for the test
// library to find it. The enums print as their numbers, and a missing version prints as "-".
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << int(seen.state) << " \"" << seen.status << "\" tone " << int(seen.tone) << " latest "
             << seen.latest.value_or("-") << " installed " << seen.installed.value_or("-");
}

// Holds one application and drives it the way the engine would: a test pushes events into the
// backend, next_frame() lets the application consume them, and seen() reads the resulting row.
// Nothing pushed shows up in the row until a frame has run.
class Scenario : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Settings settings = default_settings();
    // Appended behind the default repository, so it sits at index 1. The test below relies on that
    // index.
    settings.kesmark.repositories.push_back(testing::example_repository());
    app = make_app(settings);
    quill = native::repository_product("quill");
    quill.source.value = model::ProductSource::KesmarkChannel{"https://127.0.0.1:8443/channel/beta/index.json"};
  }

  // The frame logic's event step, one second of input time after the last.
  bool next_frame() { return frame(app, time += 1.0); }

  // The id must belong to a row in the list, because the lookup result is dereferenced unchecked.
  // The state is worked out first since the status label depends on it.
  Seen seen(std::string_view id) {
    const AppRow& row = *find_app_row(app.apps, id);
    const AppState state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
    const StatusLabel status = job_status_label(row, state, app.installs_supported);
    return {state, status.text, status.tone, latest_version_label(row), installed_version_label(row)};
  }

  // The tail the engine sends after every job: downloads, installation, the job's end.
  void job_end(std::optional<ev::PartialSize> partial, std::optional<model::InstalledApp> installed, bool is_error,
               std::string message) {
    backend->push(ev::PartialDownload{partial, "quill"});
    backend->push(ev::DownloadReady{"quill", false});
    backend->push(ev::InstalledChanged{"quill", std::move(installed)});
    backend->push(ev::Notice{is_error, std::move(message), "quill"});
  }

  // Oldest first. Toasts from earlier steps stay in the list, so the last entry belongs to the
  // latest step.
  std::vector<std::string> toast_texts() const {
    std::vector<std::string> texts;
    for (const Toast& toast : app.toasts) texts.push_back(toast_text(toast));
    return texts;
  }

  LauncherApp app;
  model::RepositoryProduct quill;
  double time = 0.0;
};

// One continuous story: each part starts from the state the previous one left, so the parts cannot
// be reordered or run alone.
TEST_F(Scenario, StartRefreshInstallPauseResumeUninstall) {
  // Start-up: the scan reports the machine, then every built-in app's installation and downloads.
  feed::Profile machine;
  machine.os_name = "Windows 11";
  machine.cpu.features = {"avx2"};
  backend->push(ev::MachineProfile{*feed::profile_json(machine)});
  for (const model::ProfileApp& entry : model::builtin_profile().apps) {
    // An empty installation is still an answer: it makes the row's install state known, which the
    // loop after the frame checks.
    backend->push(ev::InstalledChanged{entry.id, std::nullopt});
  }
  for (const model::ProfileApp& entry : model::builtin_profile().apps) {
    backend->push(ev::PartialDownload{std::nullopt, entry.id});
    backend->push(ev::DownloadReady{entry.id, false});
  }
  EXPECT_TRUE(next_frame());
  // Stops the test here if the report is missing, because the next line dereferences it.
  ASSERT_TRUE(app.computer_report);
  EXPECT_EQ(app.computer_report->os_name, "Windows 11");
  EXPECT_EQ(app.apps.size(), model::builtin_profile().apps.size());
  for (const AppRow& row : app.apps) {
    EXPECT_TRUE(row.install_state_known) << row.id();
    // The installation is known by now, but no release check has arrived, so the rows still read
    // as being checked.
    EXPECT_EQ(seen(row.id()), (Seen{AppState::Checking, "Checking…", StatusTone::Faint, std::nullopt, std::nullopt}));
  }

  // The refresh: the repositories as the settings hold them, with the user repository's catalog.
  std::vector<feed::RepositoryConfig> refreshed = app.settings.kesmark.repositories;
  for (feed::RepositoryConfig& repository : refreshed) repository.status = feed::RepositoryStatus::Ok;
  // Only the copy is changed. The settings can pick up the name and status solely through the
  // refresh event, which the checks after the frame confirm.
  refreshed[1].name = {"Repository example", "Repository example"};
  refreshed[1].product_count = 1;
  model::Release release;
  release.tag = "1.4.2";
  release.version = model::parse_version("1.4.2");
  // The row is expected to show "1.4.2 r1": the release name without the leading product name, not
  // the bare tag "1.4.2".
  release.name = quill.name + " 1.4.2 r1";
  release.published_at = 1'699'990'000;
  release.assets = {{"Quill-1.4.2-x64.msi", kInstallerSize, "https://127.0.0.1:8443/quill/1.4.2/Quill-1.4.2-x64.msi",
                     std::string(64, 'c')}};
  backend->push(ev::RefreshStarted{});
  backend->push(ev::RepositoriesRefreshed{std::make_shared<const native::RepositoryRefresh>(
      native::RepositoryRefresh{refreshed, {quill}, {"quill"}, true})});
  backend->push(ev::InstalledChanged{"quill", std::nullopt});
  backend->push(ev::ChannelBuilds{"quill", {}, false});
  backend->push(ev::AppCheck{native::CheckFound{release}, "quill", false});
  backend->push(ev::ChannelBuilds{"tolvane", {}, false});
  backend->push(ev::RefreshFinished{std::nullopt, 1'700'000'100, 0});
  EXPECT_TRUE(next_frame());
  // The refreshed catalog replaces the start-up rows, leaving quill alone. The builds event for
  // "tolvane" therefore has no row to land in and must not add one.
  ASSERT_EQ(app.apps.size(), 1u);
  EXPECT_EQ(seen("quill"),
            (Seen{AppState::Available, "Available to install", StatusTone::Accent, "1.4.2 r1", std::nullopt}));
  EXPECT_FALSE(app.refresh_running);
  EXPECT_EQ(app.settings.last_check, 1'700'000'100);
  EXPECT_EQ(app.settings.kesmark.repositories[1].name.en, "Repository example");
  EXPECT_EQ(app.settings.kesmark.repositories[1].status, feed::RepositoryStatus::Ok);
  EXPECT_TRUE(app.unsigned_test_channel);
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"1 new app: Name of quill"});

  // Install, paused in the middle of the download.
  backend->push(ev::Progress{{Stage::Downloading, 0, kInstallerSize}, "quill"});
  // Both progress events fall into the same frame, and the later one wins: the row holds 262'144,
  // not 0.
  backend->push(ev::Progress{{Stage::Downloading, 262'144, kInstallerSize}, "quill"});
  EXPECT_FALSE(next_frame());
  EXPECT_EQ(seen("quill"), (Seen{AppState::Available, "Downloading…", StatusTone::Accent, "1.4.2 r1", std::nullopt}));
  EXPECT_EQ(find_app_row(app.apps, "quill")->progress->done, 262'144u);
  // The partial size, 327'680, is larger than the last progress reported, and the row must take it
  // over. The notice is flagged as an error, yet the row reads as paused.
  job_end(ev::PartialSize{327'680, kInstallerSize}, std::nullopt, true, "paused");
  EXPECT_TRUE(next_frame());
  EXPECT_EQ(seen("quill"),
            (Seen{AppState::Available, "Download paused", StatusTone::Warning, "1.4.2 r1", std::nullopt}));
  EXPECT_EQ(find_app_row(app.apps, "quill")->partial_download, (PartialDownloadState{true, 327'680, kInstallerSize}));
  EXPECT_EQ(app.toasts.size(), 1u);  // a pause says nothing

  // Install again: the download resumes, is verified, and the installer runs.
  backend->push(ev::Progress{{Stage::Downloading, 327'680, kInstallerSize}, "quill"});
  EXPECT_FALSE(next_frame());
  EXPECT_EQ(seen("quill").status, "Downloading…");
  backend->push(ev::Progress{{Stage::Downloading, kInstallerSize, kInstallerSize}, "quill"});
  // The status line follows the job's stage, as the action area's bar does.
  backend->push(ev::Progress{{Stage::Verifying, 0, 0}, "quill"});
  EXPECT_FALSE(next_frame());
  EXPECT_EQ(seen("quill").status, "Verifying checksum…");
  backend->push(ev::Progress{{Stage::Installing, 0, 0}, "quill"});
  EXPECT_FALSE(next_frame());
  EXPECT_EQ(seen("quill").status, "Installing…");
  model::InstalledApp installed = testing::installed_at("1.4.2");
  installed.origin = model::InstallOrigin::WindowsInstaller;
  installed.package = "{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}";
  job_end(std::nullopt, installed, false, quill.name + " installed: 1.4.2");
  EXPECT_TRUE(next_frame());
  // The installed release is the latest one and reads the same.
  EXPECT_EQ(seen("quill"),
            (Seen{AppState::UpToDate, "Installed · up to date", StatusTone::Success, "1.4.2 r1", "1.4.2 r1"}));
  EXPECT_FALSE(find_app_row(app.apps, "quill")->partial_download.present);
  EXPECT_EQ(count_apps_in_state(app), 0u);
  EXPECT_EQ(toast_texts().back(), "Name of quill installed: 1.4.2");

  // Uninstall through the Windows Installer.
  backend->push(ev::Progress{{Stage::Removing, 0, 0}, "quill"});
  EXPECT_FALSE(next_frame());
  EXPECT_EQ(seen("quill").status, "Removing…");
  // No new release check is sent. The row returns to "Available to install" because the release
  // from the refresh is still known.
  job_end(std::nullopt, std::nullopt, false, quill.name + " was removed");
  EXPECT_TRUE(next_frame());
  EXPECT_EQ(seen("quill"),
            (Seen{AppState::Available, "Available to install", StatusTone::Accent, "1.4.2 r1", std::nullopt}));
  // The end of the job clears the progress; otherwise the row would go on showing "Removing…".
  EXPECT_FALSE(find_app_row(app.apps, "quill")->progress);
  EXPECT_EQ(toast_texts(), (std::vector<std::string>{"1 new app: Name of quill", "Name of quill installed: 1.4.2",
                                                     "Name of quill was removed"}));
  // Nothing is left in the queue, so the frames above consumed every event pushed.
  EXPECT_TRUE(backend->take_events().empty());
}

TEST_F(Scenario, ScriptedEventsArriveWhenTheirTimeComes) {
  // Due five seconds ahead on the backend's clock. The first frame moves only the input time, so
  // the event must stay back until the clock is advanced.
  backend->schedule(backend->clock().now() + 5, ev::RefreshStarted{});
  EXPECT_FALSE(next_frame());
  EXPECT_FALSE(app.refresh_running);
  backend->clock().advance(5);
  // The frame returns false even though the event arrives in it, so the running flag is what shows
  // the delivery.
  EXPECT_FALSE(next_frame());
  EXPECT_TRUE(app.refresh_running);
}

}  // namespace
}  // namespace tolvane::ui
