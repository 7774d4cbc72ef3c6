// User refreshes, automatic updates, the tray's update count and "Update all".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "testsupport/log_capture.h"
#include "ui/app/auto_updates.h"
#include "ui/app/pending_updates.h"
#include "ui/app/refresh_requests.h"
#include "ui/log_targets.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::installed_at;
using testing::release_with;

// Builds a launcher in which two apps have an update waiting, changes one condition, and compares
// the requests or update lists that follow. The code under test either sends requests, which
// `sent()` takes from the recording backend, or returns its candidates directly. Because `sent()`
// empties that record, each check sees just what came after the previous one. `make_app` replaces
// `backend`, so `backend` and `sent()` belong to the app built last.
class Updates : public AppTest {
 public:  // the tables' changes reach in
  // `photo` and `vector` installed at 1.0.0 with 1.1.0 out; everything else not installed.
  LauncherApp updatable_app() {
    Settings settings = default_settings();
    settings.auto_update = true;
    LauncherApp app = make_app(settings);
    // An app whose install state is unknown is passed over, as the "not scanned yet" row shows, so
    // the flag is set on every row to let each case hinge on its own change.
    for (AppRow& row : app.apps) row.install_state_known = true;
    for (const char* id : {"photo", "vector"}) offer(app, id, "1.0.0", "1.1.0");
    return app;
  }
  // Calling this again overwrites both the installed version and the check's result, which is how
  // a test moves an app to another version. For "photo" and "1.1.0" the one asset is
  // photo-1.1.0-windows-x64.msi. The pointer is dereferenced unchecked, so `id` must name an app
  // in `app.apps`.
  static void offer(LauncherApp& app, std::string_view id, const std::string& installed, const std::string& latest) {
    AppRow& target = *find_app_row(app.apps, id);
    target.installed = installed_at(installed);
    target.check = native::CheckFound{release_with(latest, {std::string(id) + "-" + latest + "-windows-x64.msi"})};
  }
  static AppRow& row(LauncherApp& app, std::string_view id) { return *find_app_row(app.apps, id); }
  // Ostrel installed at 1.0.0 with 1.2.0 out, whose notes offer no newer installer.
  static void ostrel_update(LauncherApp& app) {
    offer(app, "ostrel", "1.0.0", "1.2.0");
    // Has to follow `offer`, which stores the CheckFound that std::get needs and would also
    // replace the notes. The installer version equals the installed 1.0.0, so no Install:ostrel is
    // expected although the release is 1.2.0.
    std::get<native::CheckFound>(*row(app, "ostrel").check).release.notes = R"({"installer_version":"1.0.0"})";
  }
};

TEST_F(Updates, AutomaticUpdateCandidates) {
  struct Case {
    const char* name;
    std::function<void(LauncherApp&)> change;
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"both updates", [](LauncherApp&) {}, {"Install:photo", "Install:vector"}},
      {"automatic updates off", [](LauncherApp& a) { a.settings.auto_update = false; }, {}},
      {"installs not supported", [](LauncherApp& a) { a.installs_supported = false; }, {}},
      {"hidden", [](LauncherApp& a) { a.settings.hidden.insert("photo"); }, {"Install:vector"}},
      {"job running",
       [](LauncherApp& a) { row(a, "photo").progress = native::DownloadProgress{}; },
       {"Install:vector"}},
      {"installer already kept", [](LauncherApp& a) { row(a, "photo").installer_kept = true; }, {"Install:vector"}},
      {"build blocked",
       [](LauncherApp& a) {
         row(a, "photo").channel_builds = ChannelBuildState{{}, 1};
       },
       {"Install:vector"}},
      {"build not blocked",
       [](LauncherApp& a) {
         row(a, "photo").channel_builds = ChannelBuildState{{}, 0};
       },
       {"Install:photo", "Install:vector"}},
      {"up to date", [](LauncherApp& a) { offer(a, "photo", "1.1.0", "1.1.0"); }, {"Install:vector"}},
      {"not scanned yet", [](LauncherApp& a) { row(a, "photo").install_state_known = false; }, {"Install:vector"}},
      {"Ostrel delivers the update", [](LauncherApp& a) { ostrel_update(a); }, {"Install:photo", "Install:vector"}},
      {"Ostrel offers a newer installer",
       [](LauncherApp& a) {
         // The notes are rewritten after `ostrel_update` has stored its own: 1.2.0 is above the
         // installed 1.0.0, so Install:ostrel now joins the other two.
         ostrel_update(a);
         std::get<native::CheckFound>(*row(a, "ostrel").check).release.notes = R"({"installer_version":"1.2.0"})";
       },
       {"Install:photo", "Install:vector", "Install:ostrel"}},
  };
  for (const Case& c : cases) {
    // A new app and backend for each row keep the queued pairs and requests of one case out of the
    // next.
    LauncherApp app = updatable_app();
    c.change(app);
    queue_auto_updates(app);
    EXPECT_EQ(sent(), c.sent) << c.name;
  }
}

TEST_F(Updates, EachVersionIsAskedForOnceUntilTheUserRefreshes) {
  testsupport::LogCapture log;
  LauncherApp app = updatable_app();
  queue_auto_updates(app);
  EXPECT_EQ(sent(), (std::vector<std::string>{"Install:photo", "Install:vector"}));
  // The set remembers pairs of app and version text, not apps: {photo, 1.1.0} stops a repeat,
  // while {photo, 1.2.0} is not yet in it and so can be asked for.
  EXPECT_EQ(app.auto_update_queue, (std::set<AutoUpdatePair>{{"photo", "1.1.0"}, {"vector", "1.1.0"}}));
  EXPECT_EQ(log.messages(log_targets::kApp),
            (std::vector<std::string>{"auto-update: queuing update for photo to 1.1.0",
                                      "auto-update: queuing update for vector to 1.1.0"}));

  // The install failed: nothing is sent again for that version.
  queue_auto_updates(app);
  EXPECT_TRUE(sent().empty());

  // A newer version is a new request.
  offer(app, "photo", "1.0.0", "1.2.0");
  queue_auto_updates(app);
  EXPECT_EQ(sent(), std::vector<std::string>{"Install:photo"});

  // A user refresh forgets what was asked for.
  request_refresh(app);
  EXPECT_EQ(sent(), (std::vector<std::string>{"Refresh:force", "ScanInstalled"}));
  queue_auto_updates(app);
  EXPECT_EQ(sent(), (std::vector<std::string>{"Install:photo", "Install:vector"}));
}

TEST_F(Updates, CatalogVersionTextComesFromTheReleaseTitle) {
  LauncherApp app = updatable_app();
  std::get<native::CheckFound>(*row(app, "photo").check).release.name = "Photo 1.1 r2";
  // The text after the app's name is kept as written, so "Photo 1.1 r2" gives "1.1 r2", not the
  // 1.1.0 of the release's tag.
  EXPECT_EQ(next_auto_update(app), (std::vector<AutoUpdatePair>{{"photo", "1.1 r2"}, {"vector", "1.1.0"}}));
}

TEST_F(Updates, FeedModeVersionTextIsTheVersionLabel) {
  use_feed_mode();
  LauncherApp app = updatable_app();
  std::get<native::CheckFound>(*row(app, "photo").check).release.name = "Photo 1.1 r2";
  // The title is changed just as in the catalog test, yet the pair carries 1.1.0, so the title has
  // no part in telling versions apart in this mode.
  EXPECT_EQ(next_auto_update(app).front(), (AutoUpdatePair{"photo", "1.1.0"}));
}

TEST_F(Updates, LauncherUpdatesItselfOncePerVersion) {
  testsupport::LogCapture log;
  LauncherApp app = updatable_app();
  // With nothing installed no app update is due, which leaves the launcher's own request as the
  // only one that can appear.
  for (AppRow& r : app.apps) r.installed.reset();
  struct Case {
    const char* name;
    std::function<void(LauncherApp&)> change;
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"no release known", [](LauncherApp& a) { a.self_update_supported = true; }, {}},
      {"cannot update itself",
       [](LauncherApp& a) {
         // The release set here stays for the rows below, which set none themselves, so this row
         // must come before "due".
         a.self_update_supported = false;
         a.launcher_release = release_with("v0.5.0");
         a.launcher_release->name = "Tolvane 0.5 beta";  // the title never counts for the launcher
       },
       {}},
      {"update running",
       [](LauncherApp& a) {
         a.self_update_supported = true;
         a.launcher_progress = native::DownloadProgress{};
       },
       {}},
      {"due", [](LauncherApp& a) { a.launcher_progress.reset(); }, {"UpdateLauncher"}},
      {"already asked", [](LauncherApp&) {}, {}},
  };
  for (const Case& c : cases) {  // one after the other on the same state
    c.change(app);
    queue_auto_updates(app);
    EXPECT_EQ(sent(), c.sent) << c.name;
  }
  // The launcher shares the apps' set under the id "tolvane". Its version text is 0.5.0, from the
  // tag v0.5.0, despite the title "Tolvane 0.5 beta".
  EXPECT_TRUE(app.auto_update_queue.contains({"tolvane", "0.5.0"}));
  EXPECT_EQ(log.messages(log_targets::kApp),
            std::vector<std::string>{"auto-update: queuing launcher self-update to 0.5.0"});
}

TEST_F(Updates, UserRefreshAlwaysAsks) {
  LauncherApp app = updatable_app();
  app.refresh_running = true;
  app.auto_update_queue.insert({"photo", "1.1.0"});
  // The clock belongs to the backend made with the app, so it is set after `updatable_app`; the
  // fixed time lets `last_scan_at` be compared exactly.
  backend->clock().set(1'700'000'321);
  request_refresh(app);
  EXPECT_EQ(sent(), (std::vector<std::string>{"Refresh:force", "ScanInstalled"}));
  EXPECT_EQ(app.last_scan_at, 1'700'000'321);
  EXPECT_TRUE(app.auto_update_queue.empty());
}

TEST_F(Updates, TrayCountAndUpdateAll) {
  struct Case {
    const char* name;
    std::function<void(LauncherApp&)> change;
    std::size_t count;
    std::vector<std::string> update_all;
  };
  const std::vector<Case> cases = {
      {"two updates", [](LauncherApp&) {}, 2, {"photo", "vector"}},
      {"hidden", [](LauncherApp& a) { a.settings.hidden.insert("vector"); }, 1, {"photo"}},
      {"job running counts but is not sent",
       [](LauncherApp& a) { row(a, "photo").progress = native::DownloadProgress{}; },
       2,
       {"vector"}},
      {"installer kept", [](LauncherApp& a) { row(a, "photo").installer_kept = true; }, 2, {"vector"}},
      {"build blocked counts but is not sent",
       [](LauncherApp& a) {
         row(a, "vector").channel_builds = ChannelBuildState{{}, 1};
       },
       2,
       {"photo"}},
      {"Ostrel delivers the update", [](LauncherApp& a) { ostrel_update(a); }, 3, {"photo", "vector"}},
      {"installs not supported", [](LauncherApp& a) { a.installs_supported = false; }, 2, {}},
  };
  for (const Case& c : cases) {
    LauncherApp app = updatable_app();
    c.change(app);
    // The count covers updates that exist, the list those that can be started now. A running job,
    // a kept installer or a blocked build shortens only the list, and unsupported installs empty
    // it while the count stays 2. Hiding an app takes it out of both.
    EXPECT_EQ(count_apps_in_state(app), c.count) << c.name;
    EXPECT_EQ(next_update_all_app(app), c.update_all) << c.name;
  }
}

}  // namespace
}  // namespace tolvane::ui
