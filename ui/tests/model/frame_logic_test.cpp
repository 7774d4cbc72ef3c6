// The logic step frame by frame on a clock the test moves: what reaches the backend when, the
// language, desktop notifications of new updates, automatic updates, the quit and the repaint.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_test_fixture.h"
#include "native/download/download.h"
#include "testsupport/recording_platform.h"
#include "ui/app/frame_logic.h"
#include "ui/app/refresh_requests.h"
#include "ui/app/toasts.h"

namespace tolvane::ui {
namespace {

namespace ev = native::event;
namespace rq = native::request;
using testing::AppTest;
using testing::installed_at;
using testing::release_with;

class FrameLogic : public AppTest {
 protected:
  void start(Settings settings = default_settings()) { app = make_app(std::move(settings)); }

  // Settings without scheduled checks, so that only what a test does reaches the backend.
  static Settings unscheduled() {
    Settings settings = default_settings();
    settings.kesmark.automatic_checks = AutoCheck::Off;
    return settings;
  }

  // Starts with `settings` and runs the first frame, whose requests are dropped.
  void start_and_settle(Settings settings = unscheduled()) {
    start(std::move(settings));
    step();
  }

  // One logic step at the backend clock's current time.
  std::vector<std::string> step(std::optional<bool> focused = std::nullopt) {
    FrameEnvironment frame;
    frame.input_time = input_time += 0.5;
    frame.focused = focused;
    frame.system_language = &kLanguages[0];
    frame.repaint_after = [this](double seconds) { repaints.push_back(seconds); };
    update_frame(app, frame, platform_hooks);
    last_requests = backend->take_requests();
    return testsupport::request_names(last_requests);
  }

  void advance(std::int64_t seconds) { backend->clock().advance(seconds); }

  // An update from 1.0.0 to `latest` for a Windows build of the app.
  void report_update(const std::string& id, const std::string& latest) {
    backend->push(ev::InstalledChanged{id, installed_at("1.0.0")});
    backend->push(
        ev::AppCheck{native::CheckFound{release_with(latest, {id + "-" + latest + "-windows-x64.msi"})}, id, false});
  }

  LauncherApp app;
  testsupport::RecordingPlatform platform;
  PlatformHooks platform_hooks = platform.hooks();
  std::vector<double> repaints;
  double input_time = 0.0;
  std::vector<native::BackendRequest> last_requests;  // of the last step
};

using Requests = std::vector<std::string>;

TEST_F(FrameLogic, CatalogProfileSendsTheListAndPreferencesOnceAndChecksOnItsSchedule) {
  Settings settings = default_settings();
  settings.kesmark.repositories.push_back(testing::example_repository());
  start(settings);
  // The start's own check, then the scheduled one (nothing was checked yet).
  EXPECT_EQ(step(), (Requests{"SetRepositories:kesmark,example", "SetInstallPreferences", "Refresh", "Refresh"}));
  EXPECT_TRUE(app.started);
  // Until the backend reports the refresh running, each frame asks again.
  EXPECT_EQ(step(), Requests{"Refresh"});
  backend->push(ev::RefreshStarted{});
  EXPECT_EQ(step(), Requests{"Refresh"});
  EXPECT_EQ(step(), Requests{});
  backend->push(ev::RefreshFinished{std::nullopt, backend->clock().now(), 0});
  EXPECT_EQ(step(), Requests{});

  // Daily: the next check a day after the last one finished.
  advance(86'399);
  EXPECT_EQ(step(), Requests{"ScanInstalled"});
  advance(1);
  EXPECT_EQ(step(), Requests{"Refresh"});

  // Weekly.
  app.settings.last_check = backend->clock().now();
  app.settings.kesmark.automatic_checks = AutoCheck::Weekly;
  advance(86'400 * 6);
  EXPECT_EQ(step(), Requests{"ScanInstalled"});
  advance(86'400);
  EXPECT_EQ(step(), (Requests{"ScanInstalled", "Refresh"}));
}

// The channel's findings do not outlive a run: a start within the interval checks once all the
// same, and then the schedule counts from the last check again.
TEST_F(FrameLogic, CatalogProfileStartedWithinTheIntervalChecksOnce) {
  Settings settings = default_settings();
  settings.last_check = testsupport::ManualClock().now() - 600;
  start(settings);
  EXPECT_EQ(step(), (Requests{"SetRepositories:kesmark", "SetInstallPreferences", "Refresh"}));
  EXPECT_EQ(step(), Requests{});
  advance(86'400 - 600 - 1);
  EXPECT_EQ(step(), Requests{"ScanInstalled"});
  advance(1);
  EXPECT_EQ(step(), Requests{"Refresh"});
}

TEST_F(FrameLogic, CatalogProfileWithChecksOffNeverRefreshesByItself) {
  start(unscheduled());
  EXPECT_EQ(step(), (Requests{"SetRepositories:kesmark", "SetInstallPreferences"}));
  for (int day = 0; day < 10; ++day) {
    advance(86'400);
    EXPECT_EQ(step(), Requests{"ScanInstalled"});
  }
  request_refresh(app);
  EXPECT_EQ(sent(), (Requests{"Refresh:force", "ScanInstalled"}));
}

// The library waits for the first repository list only while one may come: with checks off, the
// list kept from the last run came with the first frame's events or not at all; with a refresh
// at start, a few seconds at most, and the window is woken when they are over.
TEST_F(FrameLogic, TheWaitForTheFirstCatalogEnds) {
  LauncherSetup setup = no_environment();
  setup.await_first_catalog = true;
  for (const bool checks : {false, true}) {
    SCOPED_TRACE(checks ? "a refresh at start" : "checks off");
    Settings settings = checks ? default_settings() : unscheduled();
    app = make_app(settings, setup);
    ASSERT_TRUE(app.awaiting_catalog);
    repaints.clear();
    const double started = input_time + 0.5;
    step();
    if (!checks) {
      EXPECT_FALSE(app.awaiting_catalog);
      continue;
    }
    EXPECT_TRUE(app.awaiting_catalog);
    ASSERT_FALSE(repaints.empty());
    EXPECT_LE(repaints.back(), kFirstCatalogWaitSeconds);
    while (input_time < started + kFirstCatalogWaitSeconds - 0.5) step();
    EXPECT_TRUE(app.awaiting_catalog);
    step();
    EXPECT_FALSE(app.awaiting_catalog) << "the profile's own list after the wait";
  }
}

TEST_F(FrameLogic, FeedProfileRefreshesAtOnceAndEveryFiveMinutesWhateverTheChoice) {
  use_feed_mode();
  for (CheckEvery every : {CheckEvery::Hour, CheckEvery::FourHours, CheckEvery::Day}) {
    Settings settings = default_settings();
    settings.check_every = every;
    start(settings);
    // The first frame's own Refresh and the scheduled one (nothing was checked yet).
    EXPECT_EQ(step(), (Requests{"SetInstallPreferences", "Refresh", "Refresh"}));
    app.refresh_running = false;
    app.settings.last_check = backend->clock().now();
    advance(299);
    EXPECT_EQ(step(), Requests{});
    advance(1);
    EXPECT_EQ(step(), (Requests{"ScanInstalled", "Refresh"}));
    // No check while one runs.
    app.refresh_running = true;
    advance(300);
    EXPECT_EQ(step(), Requests{"ScanInstalled"});
  }

  Settings never = default_settings();
  never.check_every = CheckEvery::Never;
  start(never);
  EXPECT_EQ(step(), (Requests{"SetInstallPreferences", "Refresh"}));
  advance(3600);
  EXPECT_EQ(step(), Requests{"ScanInstalled"});
}

TEST_F(FrameLogic, RepositoriesAreSentAgainOnlyWhenWhatTheBackendIsToldChanges) {
  Settings settings = unscheduled();
  settings.kesmark.repositories.push_back(testing::example_repository());
  start_and_settle(settings);
  std::vector<feed::RepositoryConfig>& list = app.settings.kesmark.repositories;
  ASSERT_EQ(list.size(), 2U);

  list[1].name = {"Renamed", "مثال آخر"};
  list[1].status = feed::RepositoryStatus::Ok;
  EXPECT_EQ(step(), Requests{});
  list[1].enabled = false;
  EXPECT_EQ(step(), Requests{"SetRepositories:kesmark,example"});
  EXPECT_EQ(step(), Requests{});
  // A repeated entry is dropped before the comparison.
  list.push_back(list[1]);
  EXPECT_EQ(step(), Requests{});
  EXPECT_EQ(list.size(), 2U);
  // Forgetting what was sent sends the list again.
  app.memory.sent_repositories.reset();
  EXPECT_EQ(step(), Requests{"SetRepositories:kesmark,example"});
}

TEST_F(FrameLogic, InstallPreferencesAreSentOncePerChange) {
  Settings settings = unscheduled();
  settings.preferred_kinds = {model::PackageKind::Msi, model::PackageKind::PortableZip};
  start(settings);
  EXPECT_EQ(step(), (Requests{"SetRepositories:kesmark", "SetInstallPreferences"}));
  const auto last_preferences = [&] {
    const auto& request = std::get<rq::SetInstallPreferences>(last_requests.at(0));
    return native::InstallPreferences{request.preferred_kinds, request.keep_installers, request.prereleases};
  };
  EXPECT_EQ(step(), Requests{});

  app.settings.preferred_kinds = {model::PackageKind::PortableZip, model::PackageKind::Msi};  // order only
  EXPECT_EQ(step(), Requests{"SetInstallPreferences"});
  EXPECT_EQ(last_preferences(), (native::InstallPreferences{app.settings.preferred_kinds, false, false}));
  EXPECT_EQ(app.sent_install_preferences, last_preferences());
  EXPECT_EQ(step(), Requests{});
  app.settings.kesmark.keep_installers = true;
  EXPECT_EQ(step(), Requests{"SetInstallPreferences"});
  app.settings.prereleases = true;
  EXPECT_EQ(step(), Requests{"SetInstallPreferences"});
  EXPECT_EQ(last_preferences(), (native::InstallPreferences{app.settings.preferred_kinds, true, true}));
  EXPECT_EQ(step(), Requests{});
}

// The engine as the frame sees it: requests recorded with the time they arrived, and a refresh
// that starts at once (unless one runs or the last began under 240 s ago) and ends 5 s later.
class EngineModel final : public Backend {
 public:
  explicit EngineModel(std::shared_ptr<testsupport::ManualClock> clock) : clock_(std::move(clock)) {}

  void submit(native::BackendRequest request) override {
    const std::int64_t now = clock_->now();
    log.push_back(std::to_string(now - kStart) + " " + testsupport::request_name(request));
    if (std::holds_alternative<rq::Refresh>(request) && !running_ && (!started_at_ || now - *started_at_ >= 240)) {
      running_ = true;
      started_at_ = now;
      queued_.push_back(ev::RefreshStarted{});
    }
  }
  std::vector<native::BackendEvent> take_events() override {
    if (running_ && clock_->now() >= *started_at_ + 5) {
      running_ = false;
      queued_.push_back(ev::RefreshFinished{std::nullopt, clock_->now(), 0});
    }
    return std::exchange(queued_, {});
  }
  native::HostFacts reveal_label() const override { return {"Show in Explorer", true, false}; }
  std::pair<std::uint8_t, std::uint8_t> target_platform() const override { return {0, 0}; }
  std::int64_t unix_now() const override { return clock_->now(); }

  static constexpr std::int64_t kStart = 1'700'000'000;
  std::vector<std::string> log;  // "{seconds since kStart} {request}"

 private:
  std::shared_ptr<testsupport::ManualClock> clock_;
  std::vector<native::BackendEvent> queued_;
  bool running_ = false;
  std::optional<std::int64_t> started_at_;
};

TEST_F(FrameLogic, AnHourOfFramesWithFocusChanges) {
  use_feed_mode();
  auto clock = std::make_shared<testsupport::ManualClock>(EngineModel::kStart);
  auto engine = std::make_unique<EngineModel>(clock);
  EngineModel& log = *engine;
  app = new_launcher_app(std::move(engine), default_settings(), no_environment());

  // Seconds at which the window loses and regains the focus; before 500 s the toolkit reports none.
  const std::vector<std::pair<std::int64_t, std::int64_t>> unfocused = {
      {1000, 1020}, {1700, 1710}, {1720, 1730}, {1740, 1741}, {2400, 3000}};
  int frames = 0;
  for (std::int64_t t = 0; t < 3600; ++t) {
    clock->set(EngineModel::kStart + t);
    std::optional<bool> focused;
    if (t >= 500) {
      focused = true;
      for (const auto& [lost, regained] : unfocused) {
        if (t >= lost && t < regained) focused = false;
      }
    }
    if (t == 2000) app.settings.prereleases = true;
    if (t == 3100) app.settings.check_every = CheckEvery::Never;
    FrameEnvironment frame;
    frame.input_time = static_cast<double>(t);
    frame.focused = focused;
    frame.system_language = &kLanguages[0];
    frame.repaint_after = [&](double seconds) {
      EXPECT_EQ(seconds, 60.0);
      ++frames;
    };
    update_frame(app, frame, platform_hooks);
  }

  const std::vector<std::string> expected = {
      "0 SetInstallPreferences",
      "0 Refresh",
      "0 Refresh",  // the first frame's, then the scheduled one
      "300 ScanInstalled",
      "305 Refresh",  // checks 300 s after the last one ended
      "600 ScanInstalled",
      "610 Refresh",
      "900 ScanInstalled",
      "915 Refresh",
      "1020 ScanInstalled",  // focus back 120 s after the last rescan
      "1220 Refresh",
      "1320 ScanInstalled",
      "1525 Refresh",
      "1620 ScanInstalled",
      "1710 ScanInstalled",  // focus back after 90 s; at 1730, 20 s after it, nothing
      "1741 ScanInstalled",  // 31 s after it
      "1830 Refresh",
      "2000 SetInstallPreferences",
      "2041 ScanInstalled",
      "2135 Refresh",
      "2341 ScanInstalled",
      "2440 Refresh",
      "2641 ScanInstalled",  // unfocused: still every 300 s
      "2745 Refresh",
      "2941 ScanInstalled",
      "3000 ScanInstalled",  // focus back 59 s after it
      "3050 Refresh",
      "3300 ScanInstalled",  // no check after 3100: the user chose never
  };
  EXPECT_EQ(log.log, expected);
  EXPECT_EQ(frames, 3600);
}

TEST_F(FrameLogic, OneNotificationPerNewVersionNeverRepeated) {
  start_and_settle();

  report_update("photo", "2.0.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(platform.notifications[0],
            (std::pair<std::string, std::string>{"Photo 2.0.0 is available", "Open Tolvane to update."}));
  EXPECT_EQ(app.settings.notified.at("photo"), "2.0.0");

  // Another change: the version was announced already.
  backend->push(ev::InstalledChanged{"sheet", std::nullopt});
  step();
  EXPECT_EQ(platform.notifications.size(), 1U);

  // A newer version is announced again; a hidden app never.
  app.settings.hidden = {"vector"};
  report_update("vector", "5.0.0");
  report_update("photo", "2.1.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 2U);
  EXPECT_EQ(platform.notifications[1].first, "Photo 2.1.0 is available");
  EXPECT_EQ(app.settings.notified.count("vector"), 0U);

  // Without an event that changed something nothing is looked at.
  app.settings.notified.clear();
  step();
  EXPECT_EQ(platform.notifications.size(), 2U);
}

TEST_F(FrameLogic, SeveralUpdatesShareOneNotificationAndNotificationsOffStillRecord) {
  start_and_settle();
  report_update("photo", "2.0.0");
  report_update("sheet", "3.1.0");
  report_update("cad", "1.2.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(platform.notifications[0],
            (std::pair<std::string, std::string>{"3 updates are available", "Photo 2.0.0, Sheet 3.1.0, CAD 1.2.0"}));

  app.settings.notify = false;
  report_update("film", "9.0.0");
  step();
  EXPECT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(app.settings.notified.at("film"), "9.0.0");
  // Turned on again: the recorded version is not announced.
  app.settings.notify = true;
  backend->push(ev::InstalledChanged{"audio", std::nullopt});
  step();
  EXPECT_EQ(platform.notifications.size(), 1U);
}

// The recorded versions go to their own apps among entries that sort before, between and after
// them, replace an older record, and keep the entries of apps that announced nothing.
TEST_F(FrameLogic, AnnouncedVersionsAreRecordedBesideTheOtherEntries) {
  start_and_settle();
  app.settings.notified = {{"audio", "0.1.0"}, {"photo", "1.0.0"}, {"sheet", "3.1.0"}, {"zzz-gone", "4.0.0"}};
  report_update("cad", "1.2.0");
  report_update("photo", "2.0.0");
  report_update("sheet", "3.1.0");  // recorded already: not announced again
  report_update("vector", "5.0.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(platform.notifications[0].second, "Photo 2.0.0, Vector 5.0.0, CAD 1.2.0");
  const std::map<std::string, std::string> expected = {{"audio", "0.1.0"}, {"cad", "1.2.0"},    {"photo", "2.0.0"},
                                                       {"sheet", "3.1.0"}, {"vector", "5.0.0"}, {"zzz-gone", "4.0.0"}};
  EXPECT_EQ(app.settings.notified, expected);

  // The same versions again, after an event: nothing new.
  backend->push(ev::InstalledChanged{"film", std::nullopt});
  step();
  EXPECT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(app.settings.notified, expected);
}

// Recorded versions are found whatever the rows' order, also when an entry's id changed in place
// after the rows were put in id order.
TEST_F(FrameLogic, RecordedVersionsAreFoundWhateverTheOrderOfTheRows) {
  start_and_settle();
  app.settings.notified = {{"photo", "2.0.0"}, {"sheet", "3.1.0"}};
  report_update("photo", "2.0.0");
  report_update("sheet", "3.1.0");
  report_update("cad", "1.2.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(platform.notifications[0].first, "CAD 1.2.0 is available");

  std::reverse(app.apps.begin(), app.apps.end());
  report_update("photo", "2.0.0");
  report_update("sheet", "3.2.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 2U);
  EXPECT_EQ(platform.notifications[1].first, "Sheet 3.2.0 is available");

  model::ProfileApp renamed = *app.apps.back().app;
  renamed.id = "aaa-first";
  app.apps.back().app = &renamed;
  report_update("aaa-first", "1.5.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 3U);
  renamed.id = "zzz-last";  // now out of the order the rows were sorted in
  app.settings.notified["zzz-last"] = "1.5.0";
  report_update("zzz-last", "1.5.0");
  report_update("photo", "2.0.0");
  report_update("sheet", "3.2.0");
  report_update("cad", "1.3.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 4U);
  EXPECT_EQ(platform.notifications[3].first, "CAD 1.3.0 is available");
  const std::map<std::string, std::string> expected = {
      {"aaa-first", "1.5.0"}, {"cad", "1.3.0"}, {"photo", "2.0.0"}, {"sheet", "3.2.0"}, {"zzz-last", "1.5.0"}};
  EXPECT_EQ(app.settings.notified, expected);
  app.apps.pop_back();
}

TEST_F(FrameLogic, NotificationsSpeakTheChosenLanguage) {
  Settings settings = unscheduled();
  settings.language = "ar";
  start_and_settle(settings);
  EXPECT_EQ(current_language().code, "ar");
  report_update("photo", "2.0.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(platform.notifications[0],
            (std::pair<std::string, std::string>{"يتوفر Photo 2.0.0", "افتح Tolvane للتحديث."}));

  // A tag no catalog has follows the system language.
  app.settings.language = "auto";
  step();
  EXPECT_EQ(current_language().code, kLanguages[0].code);
}

// Japanese stored and no CJK face: the window shows English, and so do the notifications and the
// toasts; once the face is there, all of them speak Japanese, also a toast pushed before.
TEST_F(FrameLogic, NotificationsAndToastsSpeakTheLanguageTheWindowShows) {
  Settings settings = unscheduled();
  settings.language = "ja";
  start(settings);
  bool face = false;
  app.load_cjk_face = [&face](const LanguageCatalog& language) { return face && language.code == "ja"; };
  step();
  EXPECT_EQ(current_language().code, "en");
  report_update("photo", "2.0.0");
  step();
  ASSERT_EQ(platform.notifications.size(), 1U);
  EXPECT_EQ(platform.notifications[0].first, "Photo 2.0.0 is available");
  backend->push(ev::Notice{true, std::string(native::kDownloadCancelled), "photo"});
  step();
  ASSERT_EQ(app.toasts.size(), 1U);
  EXPECT_EQ(toast_text(app.toasts[0]), "Download cancelled");

  face = true;
  step();
  EXPECT_EQ(current_language().code, "ja");
  EXPECT_EQ(toast_text(app.toasts[0]), "ダウンロードをキャンセルしました") << "translated when drawn";
}

TEST_F(FrameLogic, AutomaticUpdatesQuitAndTheMinuteRepaint) {
  Settings settings = unscheduled();
  settings.auto_update = true;
  start_and_settle(settings);
  report_update("photo", "2.0.0");
  EXPECT_EQ(step(), Requests{"Install:photo"});

  backend->push(ev::LauncherUpdateFinished{});
  step();
  EXPECT_EQ(platform.quit_requests, 1);
  EXPECT_FALSE(app.quit_requested);
  step();
  EXPECT_EQ(platform.quit_requests, 1);
  EXPECT_EQ(repaints, (std::vector<double>{60.0, 60.0, 60.0, 60.0}));
}

}  // namespace
}  // namespace tolvane::ui
