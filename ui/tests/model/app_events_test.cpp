// Applying backend events: every event kind, the refreshed repository catalog, the launcher's own
// update, job notices as toasts, the machine report and the picture cache.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "feed/machine_profile.h"
#include "feed/repository_list.h"
#include "model/profile_lookup.h"
#include "native/kes_backend/repository_state.h"
#include "ui/app/app_labels.h"
#include "ui/app/backend_event_handler.h"
#include "ui/app/pictures.h"

namespace tolvane::ui {
namespace {

namespace ev = native::event;
using testing::AppTest;
using testing::installed_at;
using testing::release_with;

// A fixed time handed to the handler, so toast expiry and received_at can be compared exactly.
constexpr double kNow = 50.0;

// Holds one app per test and passes events straight to the handler. Tests driven by a table
// replace the app for each case, so nothing carries over between cases.
class Events : public AppTest {
 public:  // the table's checks reach in
  void SetUp() override {
    AppTest::SetUp();
    app = make_app();
  }

  // Returns the handler's own result, which the tables compare with their "changed" column.
  bool apply(native::BackendEvent event) { return handle_backend_event(app, kNow, std::move(event)); }
  // The reference points into app.apps, so it must not be kept once the app is replaced or its
  // rows are rebuilt. The id has to exist, since the pointer is dereferenced even after the failed
  // expectation.
  AppRow& row(std::string_view id) {
    AppRow* found = find_app_row(app.apps, id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
  }
  // Reduces toasts to their displayed text and error flag, oldest first; expiry is checked
  // separately.
  std::vector<std::pair<std::string, bool>> toasts() const {
    std::vector<std::pair<std::string, bool>> texts;
    for (const Toast& toast : app.toasts) texts.emplace_back(toast_text(toast), toast.error);
    return texts;
  }

  LauncherApp app;
};

TEST_F(Events, EachKindChangesItsPart) {
  struct Case {
    const char* name;
    // A function and not a value, so the event is built when its case runs and can then be moved
    // into the handler.
    std::function<native::BackendEvent()> event;
    bool changed;
    std::function<void(Events&)> check;
  };
  // The lambda captures the shared pointer by value, so the event shares the repository without a
  // copy of its contents.
  const auto repository = std::make_shared<const feed::RepositoryConfig>(feed::default_repository());
  const std::vector<Case> cases = {
      {"AppCheck",
       [] {
         return ev::AppCheck{native::CheckFound{release_with("1.0.0")}, "photo", true};
       },
       true,
       [](Events& t) {
         EXPECT_NE(known_release(t.row("photo")), nullptr);
         // The status comes from the flag in the event, here true, and not from the kind of
         // outcome.
         EXPECT_EQ(t.row("photo").check_status, 1);
       }},
      {"AppCheck for an unknown app",
       [] {
         return ev::AppCheck{native::CheckComingSoon{}, "nobody", false};
       },
       true,
       [](Events& t) {
         // An id without a row leaves the rows alone, although the handler still reports a change.
         for (const AppRow& row : t.app.apps) EXPECT_FALSE(row.check) << row.id();
       }},
      {"RepositoryAdded", [repository] { return ev::RepositoryAdded{repository}; }, true,
       [](Events& t) {
         // No window state existed before the event: the handler creates it, stores the result and
         // leaves the window closed.
         ASSERT_TRUE(t.app.memory.add_repository);
         EXPECT_EQ(t.app.memory.add_repository->result, feed::default_repository());
         EXPECT_FALSE(t.app.memory.add_repository->open || t.app.memory.add_repository->verifying);
       }},
      {"RepositoryAdded failed", [] { return ev::RepositoryAdded{make_error("The signature is not valid")}; }, true,
       [](Events& t) {
         // A failure also creates the state, so the reason is there to be shown.
         ASSERT_TRUE(t.app.memory.add_repository);
         EXPECT_EQ(t.app.memory.add_repository->error, "The signature is not valid");
       }},
      {"DownloadCacheState",
       [] {
         return ev::DownloadCacheState{"C:\\downloads", std::nullopt, 2048, true};
       },
       false,
       [](Events& t) {
         ASSERT_TRUE(t.app.memory.download_cache);
         EXPECT_EQ(t.app.memory.download_cache->state.folder, "C:\\downloads");
         EXPECT_EQ(t.app.memory.download_cache->state.total_bytes, 2048u);
         EXPECT_TRUE(t.app.memory.download_cache->state.downloads_running);
         // The time of arrival is stored beside the state. The result is false although something
         // was stored.
         EXPECT_EQ(t.app.memory.download_cache->received_at, kNow);
       }},
      {"ChannelBuilds",
       [] {
         return ev::ChannelBuilds{"photo", {{"Needs AVX2", "يتطلب AVX2"}}, true};
       },
       true,
       [](Events& t) {
         EXPECT_EQ(t.row("photo").channel_builds, (ChannelBuildState{{{"Needs AVX2", "يتطلب AVX2"}}, 1}));
       }},
      {"LauncherUpdateFinished", [] { return ev::LauncherUpdateFinished{}; }, false,
       [](Events& t) { EXPECT_TRUE(t.app.quit_requested); }},
      {"InstalledChanged",
       [] {
         return ev::InstalledChanged{"photo", installed_at("1.2.0")};
       },
       true,
       [](Events& t) {
         // install_state_known is separate from installed: without it, an app that is not
         // installed looks the same as one not yet looked at.
         EXPECT_TRUE(t.row("photo").install_state_known);
         EXPECT_EQ(t.row("photo").installed, installed_at("1.2.0"));
       }},
      {"InstalledChanged, not installed",
       [] {
         return ev::InstalledChanged{"photo", std::nullopt};
       },
       true,
       [](Events& t) {
         // An answer without an installation still counts as known.
         EXPECT_TRUE(t.row("photo").install_state_known);
         EXPECT_FALSE(t.row("photo").installed);
       }},
      {"Progress",
       [] {
         return ev::Progress{{native::ProgressStage::Verifying, 5, 9}, "photo"};
       },
       false,
       [](Events& t) {
         EXPECT_EQ(t.row("photo").progress, (native::DownloadProgress{native::ProgressStage::Verifying, 5, 9}));
         // Progress under an app's id goes to its row and leaves the launcher's own progress
         // empty.
         EXPECT_FALSE(t.app.launcher_progress);
       }},
      {"PartialDownload",
       [] {
         return ev::PartialDownload{ev::PartialSize{700, 3000}, "photo"};
       },
       false,
       [](Events& t) {
         // The sizes keep their order: 700 then 3000, with the present flag set because the event
         // carries a value.
         EXPECT_EQ(t.row("photo").partial_download, (PartialDownloadState{true, 700, 3000}));
       }},
      {"PartialDownload gone",
       [] {
         return ev::PartialDownload{std::nullopt, "photo"};
       },
       false, [](Events& t) { EXPECT_EQ(t.row("photo").partial_download, PartialDownloadState{}); }},
      {"DownloadReady",
       [] {
         return ev::DownloadReady{"photo", true};
       },
       false, [](Events& t) { EXPECT_TRUE(t.row("photo").installer_kept); }},
      {"Screenshot",
       [] {
         return ev::Screenshot{"photo", "main", std::string("jpeg bytes")};
       },
       true,
       [](Events& t) {
         // Pictures are stored under the pair of app id and picture id, so two apps can both have
         // a "main".
         const auto* loaded = std::get_if<picture::Loaded>(&t.app.pictures.at({"photo", "main"}));
         ASSERT_NE(loaded, nullptr);
         EXPECT_EQ(*loaded->bytes, "jpeg bytes");
       }},
      {"Screenshot failed",
       [] {
         return ev::Screenshot{"photo", "main", make_error("HTTP 404")};
       },
       true,
       [](Events& t) {
         // The failed state keeps the error text in place of the bytes.
         EXPECT_EQ(t.app.pictures.at({"photo", "main"}), PictureState{picture::Failed{"HTTP 404"}});
       }},
      {"RefreshStarted", [] { return ev::RefreshStarted{}; }, false,
       [](Events& t) { EXPECT_TRUE(t.app.refresh_running); }},
      {"RefreshFinished",
       [] {
         return ev::RefreshFinished{1'700'000'900, 1'700'000'000, 2};
       },
       true,
       [](Events& t) {
         EXPECT_FALSE(t.app.refresh_running);
         // The event gives the limit first and the check time second: 1'700'000'900 becomes
         // github_limit_until and 1'700'000'000 last_check.
         EXPECT_EQ(t.app.settings.last_check, 1'700'000'000);
         EXPECT_EQ(t.app.github_limit_until, 1'700'000'900);
         EXPECT_EQ(t.app.worst_status, 2);
       }},
  };
  for (const Case& c : cases) {
    app = make_app();
    // Set before every case, so RefreshFinished has something to clear instead of passing on the
    // default.
    app.refresh_running = true;
    // The returned flag is checked before the state, and the toast check afterwards shows that
    // none of these events speaks to the user.
    EXPECT_EQ(apply(c.event()), c.changed) << c.name;
    c.check(*this);
    EXPECT_TRUE(app.toasts.empty()) << c.name;
  }
}

TEST_F(Events, FailedCheckKeepsAKnownReleaseInTheReleaseFeedMode) {
  // The mode has to be switched before the app is built again, because the fixture's SetUp already
  // built one with the other profile.
  use_feed_mode();
  app = make_app();
  EXPECT_TRUE(apply(ev::AppCheck{native::CheckFound{release_with("2.0.0")}, "photo", false}));
  EXPECT_TRUE(apply(ev::AppCheck{native::CheckNotAvailable{"offline"}, "photo", true}));
  // The failed check left the release 2.0.0 in place, while the status was still taken from the
  // failed event.
  ASSERT_NE(known_release(row("photo")), nullptr);
  EXPECT_EQ(known_release(row("photo"))->tag, "2.0.0");
  EXPECT_EQ(row("photo").check_status, 1);
  // "Coming soon" is an answer and not a failure, so it does replace the release.
  EXPECT_TRUE(apply(ev::AppCheck{native::CheckComingSoon{}, "photo", false}));
  EXPECT_TRUE(std::holds_alternative<native::CheckComingSoon>(*row("photo").check));
  // No release is known any more, so this time the failure is stored.
  EXPECT_TRUE(apply(ev::AppCheck{native::CheckNotAvailable{"offline"}, "photo", false}));
  EXPECT_TRUE(std::holds_alternative<native::CheckNotAvailable>(*row("photo").check));
}

// Under the catalog each refresh starts from nothing: a release the last check found can no longer
// be installed once the channel fails, so the card shows the failure instead of offering it.
TEST_F(Events, FailedCheckReplacesTheReleaseUnderTheCatalog) {
  EXPECT_TRUE(apply(ev::AppCheck{native::CheckFound{release_with("2.0.0")}, "photo", false}));
  // The fault travels beside the text, so the interface need not read the message to learn the
  // kind of failure.
  const native::CheckNotAvailable failed{"The download index signature is invalid.",
                                         native::CheckFault::SignatureInvalid};
  EXPECT_TRUE(apply(ev::AppCheck{failed, "photo", false}));
  // The opposite of the feed mode: the release 2.0.0 is gone and the row holds the failure itself.
  EXPECT_EQ(known_release(row("photo")), nullptr);
  ASSERT_TRUE(row("photo").check);
  EXPECT_EQ(*row("photo").check, native::CheckOutcome(failed));
  // The short label follows from the fault, as it differs from the message's wording.
  EXPECT_EQ(check_failure_key(row("photo")), "Signature not valid");
}

TEST_F(Events, AddRepositoryAnswerKeepsTheWindowOpenOrClosed) {
  // A window in the middle of a check, with an address typed in and an old error, so the test
  // shows which fields an answer touches.
  app.memory.add_repository = AddRepositoryState{true, "https://example.test/r.json", "key", true, std::nullopt, "old"};
  apply(ev::RepositoryAdded{std::make_shared<const feed::RepositoryConfig>(feed::default_repository())});
  // The answer keeps the open window and the typed address, ends the verifying state and replaces
  // the old error with the result.
  EXPECT_TRUE(app.memory.add_repository->open);
  EXPECT_EQ(app.memory.add_repository->url, "https://example.test/r.json");
  EXPECT_FALSE(app.memory.add_repository->verifying);
  EXPECT_FALSE(app.memory.add_repository->error);
  EXPECT_TRUE(app.memory.add_repository->result);

  // The user closed the window before the answer came. It must not open again, yet the error is
  // stored and the earlier result removed.
  app.memory.add_repository->open = false;
  apply(ev::RepositoryAdded{make_error("Secure connections unavailable")});
  EXPECT_FALSE(app.memory.add_repository->open);
  EXPECT_FALSE(app.memory.add_repository->result);
  EXPECT_EQ(app.memory.add_repository->error, "Secure connections unavailable");
}

TEST_F(Events, FeedListsReplaceTheOldOnes) {
  const auto notice = [](std::string id) { return model::Notice{std::move(id), "Title", "Body", std::nullopt, 1}; };
  // An old entry that the next event does not contain, to show that lists are replaced and not
  // extended.
  app.feed_notices = {notice("announcement:old:Old")};
  EXPECT_FALSE(apply(ev::FeedRefreshed{
      {notice("rename:a:b")}, {notice("announcement:1:One"), notice("alert:2:Two"), notice("announcement:3:Three")}}));
  const auto ids = [](const std::vector<model::Notice>& list) {
    std::vector<std::string> out;
    for (const model::Notice& n : list) out.push_back(n.id);
    return out;
  };
  // The second list is split: its alerts go to feed_alerts, its announcements stay in order, and
  // the notices of the first list follow them.
  EXPECT_EQ(ids(app.feed_notices),
            (std::vector<std::string>{"announcement:1:One", "announcement:3:Three", "rename:a:b"}));
  EXPECT_EQ(ids(app.feed_alerts), (std::vector<std::string>{"alert:2:Two"}));
  // An event with two empty lists clears both, so withdrawn notices disappear.
  apply(ev::FeedRefreshed{});
  EXPECT_TRUE(app.feed_notices.empty() && app.feed_alerts.empty());
}

TEST_F(Events, LauncherProgressClosesOnlyTheLauncherUpdateDialog) {
  // A dialog unrelated to the update must survive the launcher's progress.
  app.dialog = dialog::Settings{};
  // The id "tolvane" stands for the launcher itself, so the progress goes to launcher_progress and
  // not to a row.
  apply(ev::Progress{{native::ProgressStage::Downloading, 1, 2}, "tolvane"});
  EXPECT_EQ(app.dialog, Dialog{dialog::Settings{}});
  EXPECT_EQ(app.launcher_progress, (native::DownloadProgress{native::ProgressStage::Downloading, 1, 2}));

  app.dialog = dialog::LauncherUpdate{release_with("0.5.0")};
  // The update has started, so the dialog that offered it closes.
  apply(ev::Progress{{native::ProgressStage::Installing, 0, 0}, "tolvane"});
  EXPECT_FALSE(app.dialog);
  for (const AppRow& row : app.apps) EXPECT_FALSE(row.progress);
}

TEST_F(Events, LauncherUpdateOffersANewVersionOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> known;  // the tag of the release known before; none = none known
    std::string offered;
    bool changed;
    bool dialog_opens;
    // Does nothing by default; a few cases use it to open a dialog, start an update or change
    // settings first.
    std::function<void(LauncherApp&)> before = [](LauncherApp&) {};
  };
  // Versions are compared, not tags: "v0.5.0" and "0.5.0" are the same, while a different build or
  // pre-release part counts as new. Two tags without a version, "nightly" and "weekly", count as
  // no change. In the last five cases the change is reported, and whether the dialog opens depends
  // on the app's state: automatic updates hold it back only when self-update is supported too.
  const std::vector<Case> cases = {
      {"first offer", std::nullopt, "0.5.0", true, true},
      {"same version", "0.5.0", "0.5.0", false, false},
      {"same version, other tag spelling", "v0.5.0", "0.5.0", false, false},
      {"newer version", "0.5.0", "0.6.0", true, true},
      {"build differs", "0.5.0+1", "0.5.0+2", true, true},
      {"pre-release differs", "0.5.0-rc.1", "0.5.0-rc.2", true, true},
      {"versions appear", "nightly", "0.5.0", true, true},
      {"two tags without version", "nightly", "weekly", false, false},
      {"another dialog open", std::nullopt, "0.5.0", true, false, [](LauncherApp& a) { a.dialog = dialog::About{}; }},
      {"launcher update running", std::nullopt, "0.5.0", true, false,
       [](LauncherApp& a) { a.launcher_progress = native::DownloadProgress{}; }},
      {"automatic self-update takes over", std::nullopt, "0.5.0", true, false,
       [](LauncherApp& a) { a.settings.auto_update = a.self_update_supported = true; }},
      {"automatic updates without self-update", std::nullopt, "0.5.0", true, true,
       [](LauncherApp& a) { a.settings.auto_update = true; }},
  };
  for (const Case& c : cases) {
    app = make_app();
    if (c.known) app.launcher_release = release_with(*c.known);
    c.before(app);
    // Taken after the case's preparation, so a dialog opened there is the one that must still be
    // open later.
    const std::optional<Dialog> before = app.dialog;
    EXPECT_EQ(apply(ev::LauncherUpdate{release_with(c.offered)}), c.changed) << c.name;
    // The offered release is stored in every case, even when the version is the same: "v0.5.0" is
    // replaced by "0.5.0".
    EXPECT_EQ(app.launcher_release, release_with(c.offered)) << c.name;
    if (c.dialog_opens) {
      EXPECT_EQ(app.dialog, Dialog{dialog::LauncherUpdate{release_with(c.offered)}}) << c.name;
    } else {
      EXPECT_EQ(app.dialog, before) << c.name;
    }
  }
}

TEST_F(Events, NoticesEndTheJobAndBecomeToasts) {
  using Stage = native::ProgressStage;
  // A case sets the job's state and the final message; the toast text depends on both.
  struct Case {
    const char* name;
    std::string app_id;
    bool is_error;
    std::string message;
    std::optional<Stage> stage;  // the job's last reported stage
    bool installer_kept;
    std::vector<std::pair<std::string, bool>> expected;
  };
  // The word "cancelled" is given its meaning by the job's stage: Removing and WaitingForOtherApp
  // make it an uninstall, while Downloading, Reconnecting or no stage make it a download. For the
  // launcher it is an update whatever the stage. Cancelling is not shown as an error, although the
  // event has is_error set. "paused" gives no toast at all, but "Paused" is treated as an ordinary
  // failure.
  const std::vector<Case> cases = {
      {"result",
       "photo",
       false,
       "Photo installed: 1.2.0",
       Stage::Installing,
       false,
       {{"Photo installed: 1.2.0", false}}},
      {"failure",
       "photo",
       true,
       "Couldn't open Photo: denied",
       std::nullopt,
       false,
       {{"Couldn't open Photo: denied", true}}},
      {"paused", "photo", true, "paused", Stage::Downloading, false, {}},
      {"Paused is matched exactly",
       "photo",
       true,
       "Paused",
       Stage::Downloading,
       false,
       {{"Couldn't install Photo: Paused", true}}},
      {"cancelled download", "photo", true, "cancelled", Stage::Downloading, false, {{"Download cancelled", false}}},
      {"cancelled while reconnecting",
       "photo",
       true,
       "cancelled",
       Stage::Reconnecting,
       false,
       {{"Download cancelled", false}}},
      {"cancelled without a job", "photo", true, "cancelled", std::nullopt, false, {{"Download cancelled", false}}},
      {"cancelled uninstall", "photo", true, "cancelled", Stage::Removing, false, {{"Uninstall cancelled", false}}},
      {"cancelled while waiting",
       "photo",
       true,
       "cancelled",
       Stage::WaitingForOtherApp,
       false,
       {{"Uninstall cancelled", false}}},
      {"install cancelled, installer kept",
       "photo",
       true,
       "install cancelled",
       Stage::Installing,
       true,
       {{"Install cancelled. The download is kept for the next try.", false}}},
      {"install cancelled",
       "photo",
       true,
       "install cancelled",
       Stage::Installing,
       false,
       {{"Install cancelled", false}}},
      {"launcher cancelled", "tolvane", true, "cancelled", Stage::Removing, false, {{"Update cancelled", false}}},
      {"launcher failure",
       "tolvane",
       true,
       "this copy of Tolvane can't update itself",
       Stage::Downloading,
       false,
       {{"this copy of Tolvane can't update itself", true}}},
      {"an app without a row", "nobody", true, "cancelled", std::nullopt, false, {{"Download cancelled", false}}},
  };
  for (const Case& c : cases) {
    app = make_app();
    // The launcher has no row, so its job is set up in launcher_progress. For "nobody" neither
    // branch finds anything to prepare, and the notice must still become a toast.
    if (c.app_id == "tolvane") {
      if (c.stage) app.launcher_progress = native::DownloadProgress{*c.stage, 0, 0};
    } else if (AppRow* target = find_app_row(app.apps, c.app_id)) {
      if (c.stage) target->progress = native::DownloadProgress{*c.stage, 0, 0};
      target->installer_kept = c.installer_kept;
    }
    row("vector").progress = native::DownloadProgress{};  // another app's job goes on

    // The result is true even for "paused", which shows no toast but does end the job's progress.
    EXPECT_TRUE(apply(ev::Notice{c.is_error, c.message, c.app_id})) << c.name;
    EXPECT_EQ(toasts(), c.expected) << c.name;
    EXPECT_FALSE(row("photo").progress) << c.name;
    EXPECT_FALSE(app.launcher_progress) << c.name;
    // A notice ends the job of the app it names and no other.
    EXPECT_TRUE(row("vector").progress) << c.name;
  }
  // Error toasts stay 8 seconds, the others 4.5.
  EXPECT_DOUBLE_EQ(app.toasts.back().expiry, kNow + 4.5);
  apply(ev::Notice{true, "failed", "photo"});
  EXPECT_DOUBLE_EQ(app.toasts.back().expiry, kNow + 8.0);
}

// A download that failed for good keeps its reason on the row, for the card, until the next
// attempt reports; other failures and the pause leave the row as it was.
TEST_F(Events, ADownloadThatFailedForGoodKeepsItsReasonUntilTheNextAttempt) {
  // Built with the backend's own prefix, so the test follows the constant by which the handler
  // recognises such a failure.
  const std::string failed =
      std::string(native::kDownloadFailedPrefix) + "couldn't connect: certificate for another name";
  struct Case {
    const char* name;
    std::string message;
    std::optional<std::string> kept;
  };
  // Just the message with the prefix is kept. Pausing and cancelling are the user's choice, and
  // "Photo is running" is not about a failed download.
  const std::vector<Case> cases = {
      {"failed for good", failed, failed},
      {"paused", std::string(native::kDownloadPaused), std::nullopt},
      {"cancelled", std::string(native::kDownloadCancelled), std::nullopt},
      {"another failure", "Photo is running. Quit it, then try again.", std::nullopt},
  };
  for (const Case& c : cases) {
    app = make_app();
    // A job must be running, as these messages end one; Reconnecting is a stage a failing download
    // can be in.
    row("photo").progress = native::DownloadProgress{native::ProgressStage::Reconnecting, 0, 0};
    apply(ev::Notice{true, c.message, "photo"});
    // The row keeps the complete message, prefix included; the wording for the user is made later.
    EXPECT_EQ(row("photo").download_failure, c.kept) << c.name;
  }
  // The error toast says it of the app; the next attempt's first report ends the failure.
  app = make_app();
  apply(ev::Notice{true, failed, "photo"});
  // The toast replaces the prefix with "Couldn't download Photo: " and keeps the reason that
  // follows it.
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Couldn't download Photo: couldn't connect: certificate for another name", true}}));
  // The first progress report of a new attempt clears the old reason, before any byte has arrived.
  apply(ev::Progress{native::DownloadProgress{native::ProgressStage::Downloading, 0, 100}, "photo"});
  EXPECT_FALSE(row("photo").download_failure);
  // Another app's attempt does not.
  apply(ev::Notice{true, failed, "photo"});
  apply(ev::Progress{native::DownloadProgress{native::ProgressStage::Downloading, 0, 100}, "vector"});
  // Progress of vector leaves the reason on photo's row alone, because it is cleared by app id.
  EXPECT_EQ(row("photo").download_failure, failed);
}

TEST_F(Events, ToastTextsAreTranslated) {
  set_language(*language_by_code("de"));
  row("photo").progress = native::DownloadProgress{};
  apply(ev::Notice{true, "cancelled", "photo"});
  ASSERT_EQ(app.toasts.size(), 1u);
  // Compared with the catalog's own entry, so a reworded translation does not break the test.
  EXPECT_EQ(toast_text(app.toasts[0]), std::string(tr("Download cancelled")));
  // Needed beside the check above: if German lacked the text, both sides there would be the same
  // English words.
  EXPECT_NE(toast_text(app.toasts[0]), "Download cancelled");
}

TEST_F(Events, AtMostFourToasts) {
  // Six toasts for four places: the two oldest, 0 and 1, are dropped and the order of the rest is
  // kept.
  for (int i = 0; i < 6; ++i) apply(ev::Notice{false, "note " + std::to_string(i), "photo"});
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"note 2", false}, {"note 3", false}, {"note 4", false}, {"note 5", false}}));
}

// Uses the program's own writer, so the text has the form the handler reads. The result is
// dereferenced at once, so the profile must be one that can be written.
std::string windows_profile_json() {
  feed::Profile profile;
  profile.os_name = "Windows 11 Pro";
  profile.ram_mb = 16384;
  profile.cpu.features = {"avx2"};
  profile.gpus = {{"Adapter", std::nullopt, 4096}};
  return *feed::profile_json(profile);
}

TEST_F(Events, MachineReport) {
  // Whitespace after the JSON is accepted, unlike the " x" in the loop below.
  EXPECT_FALSE(apply(ev::MachineProfile{windows_profile_json() + " \r\n\t"}));
  ASSERT_TRUE(app.computer_report);
  EXPECT_EQ(app.computer_report->os_name, "Windows 11 Pro");
  EXPECT_TRUE(app.toasts.empty());

  // Text after the JSON, an object without the expected fields and an empty text are all refused.
  for (const std::string& broken : {windows_profile_json() + " x", std::string("{}"), std::string("")}) {
    EXPECT_FALSE(apply(ev::MachineProfile{broken}));
    ASSERT_TRUE(app.computer_report) << broken;
    // The earlier report stays: 16384 comes from the good one read before the loop.
    EXPECT_EQ(app.computer_report->ram_mb, 16384u) << broken;
  }
  // One error toast for each of the three broken texts; the good report added none.
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>(3, {"The computer report could not be read.", true})));
}

// Catalog installs: a refreshed repository list for the one the settings hold.
class CatalogRefresh : public Events {
 protected:
  // The base SetUp builds the app first. The list is then stored both in the settings and as the
  // form last sent, as if the backend had already been told about it.
  void SetUp() override {
    Events::SetUp();
    app.settings.kesmark.repositories = {feed::default_repository(), testing::example_repository()};
    app.memory.sent_repositories = sent_repository_form(app.settings.kesmark.repositories);
  }

  // The refresh the backend reports for `repositories`, with names and statuses it learned.
  static std::shared_ptr<const native::RepositoryRefresh> refreshed(std::vector<feed::RepositoryConfig> repositories,
                                                                    std::vector<model::RepositoryProduct> products,
                                                                    std::vector<std::string> new_ids = {},
                                                                    bool is_unsigned = false) {
    // The parameter is a copy, so the caller's list stays unchanged. Name, status, count, time and
    // conflicts are fields that same_sent_form ignores, so the refreshed list still matches the
    // stored one.
    for (feed::RepositoryConfig& repository : repositories) {
      repository.name.en = "Fresh " + repository.id;
      repository.status = feed::RepositoryStatus::Ok;
      repository.product_count = 7;
      repository.last_refresh = 1'700'000'000;
      repository.conflicts = {"photo (example)"};
    }
    return std::make_shared<const native::RepositoryRefresh>(
        native::RepositoryRefresh{std::move(repositories), std::move(products), std::move(new_ids), is_unsigned});
  }

  // Returns a copy of the product. An unknown id records a failure and gives an empty product, so
  // the test goes on to its end.
  static model::RepositoryProduct builtin_product(std::string_view id) {
    for (model::RepositoryProduct& product : model::builtin_catalog()) {
      if (product.id == id) return product;
    }
    ADD_FAILURE() << id;
    return {};
  }
};

TEST_F(CatalogRefresh, InstallsTheCatalogAndKeepsTheRowsOfAppsItStillLists) {
  // The row gets a release, an installation and a running download, so a row built anew would be
  // noticed.
  row("photo").check = native::CheckFound{release_with("1.0.0")};
  row("photo").installed = installed_at("0.9.0");
  row("photo").install_state_known = true;
  row("photo").progress = native::DownloadProgress{native::ProgressStage::Downloading, 1, 2};

  // A copy, because applying the refresh changes the stored list, and the second refresh below
  // needs the original again.
  const std::vector<feed::RepositoryConfig> sent = app.settings.kesmark.repositories;
  EXPECT_TRUE(apply(ev::RepositoriesRefreshed{
      refreshed(sent, {builtin_product("photo"), native::repository_product("quill")}, {"quill"}, true)}));

  // The new catalog lists two products, so the rows of the other built-in apps are gone.
  ASSERT_EQ(app.apps.size(), 2u);
  EXPECT_EQ(app.apps[0].id(), "photo");
  // The kept row must point into the new profile. Its old pointer belongs to the profile that was
  // just replaced.
  EXPECT_EQ(app.apps[0].app, &model::active_profile()->apps[0]);
  EXPECT_EQ(known_release(app.apps[0])->tag, "1.0.0");
  EXPECT_EQ(app.apps[0].installed, installed_at("0.9.0"));
  // The download goes on during the refresh, so its progress must survive the rebuilding of the
  // rows.
  EXPECT_TRUE(app.apps[0].progress);
  EXPECT_EQ(app.apps[1].id(), "quill");
  // An app that had no row before starts without a check and with its install state unknown.
  EXPECT_FALSE(app.apps[1].check || app.apps[1].install_state_known);
  EXPECT_EQ(app.apps[1].app, &model::active_profile()->apps[1]);

  const auto& stored = app.settings.kesmark.repositories;
  ASSERT_EQ(stored.size(), 2u);
  // What the refresh learned is written into the stored repositories, found here at the same
  // positions.
  EXPECT_EQ(stored[1].name.en, "Fresh example");
  EXPECT_EQ(stored[1].status, feed::RepositoryStatus::Ok);
  EXPECT_EQ(stored[1].product_count, 7u);
  EXPECT_EQ(stored[1].conflicts, std::vector<std::string>{"photo (example)"});
  EXPECT_TRUE(stored[0].enabled && stored[1].enabled);
  EXPECT_TRUE(stored[0].core);
  EXPECT_TRUE(app.unsigned_test_channel);
  // The record of the sent list stays, so a refresh that matches does not cause the list to be
  // sent again.
  EXPECT_TRUE(app.memory.sent_repositories);
  // The new id is shown by its product's name, and a single one uses the singular text.
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"1 new app: Name of quill", false}}));

  // A later signed refresh leaves the switch on.
  EXPECT_TRUE(apply(ev::RepositoriesRefreshed{refreshed(sent, {native::repository_product("quill")})}));
  EXPECT_TRUE(app.unsigned_test_channel);
  // photo is no longer listed, so its row goes away, even though it was kept the first time.
  ASSERT_EQ(app.apps.size(), 1u);
  EXPECT_EQ(app.apps[0].id(), "quill");
}

TEST_F(CatalogRefresh, NewAppsToastNamesEveryNewApp) {
  std::vector<model::RepositoryProduct> products = {native::repository_product("quill"),
                                                    native::repository_product("ledger")};
  // "gone" has no product in the catalog, so the toast shows its id in place of a name. It still
  // counts towards the three.
  apply(ev::RepositoriesRefreshed{refreshed(app.settings.kesmark.repositories, products, {"quill", "ledger", "gone"})});
  EXPECT_EQ(toasts(),
            (std::vector<std::pair<std::string, bool>>{{"3 new apps: Name of quill, Name of ledger, gone", false}}));
}

TEST_F(CatalogRefresh, RefreshOfAnOlderListInstallsNothing) {
  const std::vector<feed::RepositoryConfig> current = app.settings.kesmark.repositories;
  struct Case {
    const char* name;
    // Turns the current list into the one the backend still had when its refresh began.
    std::function<void(std::vector<feed::RepositoryConfig>&)> older;
  };
  const std::vector<Case> cases = {
      {"an entry since added", [](auto& l) { l.pop_back(); }},
      {"an entry since removed", [](auto& l) { l.push_back(l[1]), l.back().id = "more", l.back().url += "x"; }},
      {"re-ordered", [](auto& l) { std::swap(l[0], l[1]); }},
      {"since switched off", [](auto& l) { l[1].enabled = false; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a new app with the current list, since a refused refresh still changes
    // names and statuses.
    app = make_app();
    app.settings.kesmark.repositories = current;
    app.memory.sent_repositories = sent_repository_form(current);
    std::vector<feed::RepositoryConfig> older = current;
    c.older(older);
    // The number of rows before the event, to show that the catalog with quill was not installed.
    const std::size_t rows = app.apps.size();

    EXPECT_TRUE(apply(ev::RepositoriesRefreshed{refreshed(older, {native::repository_product("quill")}, {"quill"})}))
        << c.name;
    EXPECT_EQ(app.apps.size(), rows) << c.name;
    // The active profile is checked as well as the rows, as a catalog could be installed without
    // the rows following.
    EXPECT_EQ(model::find_profile_app(*model::active_profile(), "quill"), nullptr) << c.name;
    EXPECT_FALSE(app.memory.sent_repositories) << c.name;  // the next frame sends the list again
    EXPECT_TRUE(app.toasts.empty()) << c.name;
    // The stored switches, addresses and order stay as they are.
    EXPECT_EQ(sent_repository_form(app.settings.kesmark.repositories), sent_repository_form(current)) << c.name;
  }
  // What matched is still learned.
  EXPECT_EQ(app.settings.kesmark.repositories[0].status, feed::RepositoryStatus::Ok);
}

TEST_F(CatalogRefresh, RefusedCatalogKeepsEverything) {
  std::vector<model::RepositoryProduct> products;
  // 513 products are more than a catalog may hold, which the toast below confirms.
  for (int i = 0; i < 513; ++i) {
    // Room for "p512" and its terminator, the longest id written here; snprintf is bounded by the
    // size in any case.
    char id[16];
    std::snprintf(id, sizeof id, "p%d", i);
    products.push_back(native::repository_product(id));
  }
  const std::size_t rows = app.apps.size();
  // The false result goes with the unchanged rows: apart from the toast nothing on the screen is
  // different.
  EXPECT_FALSE(apply(ev::RepositoriesRefreshed{refreshed(app.settings.kesmark.repositories, products, {"p0"})}));
  EXPECT_EQ(app.apps.size(), rows);
  // Compares addresses, so the built-in profile itself must still be the active one, not an equal
  // copy.
  EXPECT_EQ(model::active_profile().get(), &model::builtin_profile());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  // Checks just the start of the text; what follows the slash may change without breaking the
  // test.
  EXPECT_TRUE(app.toasts[0].text.starts_with("Repository catalog limit reached; restart Tolvane / "))
      << app.toasts[0].text;
}

TEST_F(Events, PictureFailureStaysUntilANewAnswer) {
  model::ProfileDetails details;
  details.id = "photo";
  // Two pictures, so one can fail while the other loads and the two can be told apart on
  // reopening.
  details.pictures = {{"main", "Main window"}, {"tools", "Tools"}};

  // The first opening asks for both; opening again while they load asks nothing.
  EXPECT_TRUE(ask_for_pictures(app, details));
  // The Pending entry is what keeps the second call from asking for the same picture again.
  EXPECT_EQ(app.pictures.at({"photo", "main"}), PictureState{picture::Pending{}});
  EXPECT_FALSE(ask_for_pictures(app, details));

  apply(ev::Screenshot{"photo", "main", make_error("HTTP 500")});
  apply(ev::Screenshot{"photo", "tools", std::string("bytes")});
  // Reopening asks again, and the failed picture keeps saying so meanwhile.
  EXPECT_TRUE(ask_for_pictures(app, details));
  // The request was repeated, but the entry stays Failed instead of going back to Pending, so the
  // message does not vanish while the new answer is awaited.
  EXPECT_EQ(app.pictures.at({"photo", "main"}), PictureState{picture::Failed{"HTTP 500"}});
  EXPECT_TRUE(std::holds_alternative<picture::Loaded>(app.pictures.at({"photo", "tools"})));

  // The new answer replaces the failure. Both pictures are loaded now, so opening the details
  // again asks for nothing.
  apply(ev::Screenshot{"photo", "main", std::string("more bytes")});
  EXPECT_FALSE(ask_for_pictures(app, details));
  // Details without pictures have nothing to ask for.
  EXPECT_FALSE(ask_for_pictures(app, model::ProfileDetails{}));
}

}  // namespace
}  // namespace tolvane::ui
