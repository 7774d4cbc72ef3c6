// App rows: display states, download availability, version and status texts, the Ostrel rule and
// the wordmark.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "model/profile_lookup.h"
#include "model/release_display.h"
#include "ui/app/app_labels.h"
#include "ui/app/app_state.h"
#include "ui/app/ostrel_update.h"
#include "ui/app/wordmark.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::installed_at;
using testing::release_with;

// Platform codes as the look-ups under test take them. The table of file names expects no match
// under kUnsupportedOs, yet a channel verdict can still make a release available there.
constexpr std::uint8_t kWindows = 0;
constexpr std::uint8_t kLinux = 2;
constexpr std::uint8_t kUnsupportedOs = 255;
constexpr std::uint8_t kX64 = 0;

// None means that no check has reported and leaves the row's check empty. NotAvailable and
// ComingSoon are finished checks with no release to offer, so the states expected for them differ
// from Checking.
enum class Check { None, NotAvailable, ComingSoon, Found };

// A row as the backend's reports would leave it, written as a chain: RowSetup().found("1.2.0").
struct RowSetup {
  // True by default, so a case has to mention the scan only when it is missing. False becomes
  // install_state_known = false in build_row.
  bool scanned = true;
  std::optional<std::string> installed;  // a version text; "?" for an unreadable version
  Check check = Check::None;
  std::string latest = "1.0.0";
  // found() doesn't touch this list, so a row found at "1.5.0-rc.1" still offers a file named
  // 1.0.0. The state table expects UpdateAvailable for it, so the version in a file name need not
  // match the release.
  std::vector<std::string> assets = {"photo-1.0.0-windows-x64.msi"};
  // Three-valued: empty means the channel has reported nothing, while false is a real verdict that
  // the build is not blocked. The two lead to different states when no file name matches.
  std::optional<bool> channel_blocked;

  RowSetup unscanned() const {
    return with([](RowSetup& s) { s.scanned = false; });
  }
  // Takes an optional so that a table can pass std::nullopt straight through for "not installed",
  // as the Ostrel cases do.
  RowSetup at(std::optional<std::string> version) const {
    return with([&](RowSetup& s) { s.installed = version; });
  }
  RowSetup checked(Check kind) const {
    return with([&](RowSetup& s) { s.check = kind; });
  }
  // Sets the kind of check and the version together, so a later found() in a chain overrides an
  // earlier checked().
  RowSetup found(std::string version = "1.0.0") const {
    return with([&](RowSetup& s) { s.check = Check::Found, s.latest = version; });
  }
  // Replaces the default list instead of adding to it, so files({}) describes a release that has
  // no files at all.
  RowSetup files(std::vector<std::string> names) const {
    return with([&](RowSetup& s) { s.assets = names; });
  }
  RowSetup blocked(bool value) const {
    return with([&](RowSetup& s) { s.channel_blocked = value; });
  }

 private:
  // Each step changes a copy and returns it, which lets the chain start from a temporary and
  // leaves the setup it was called on as it was. The lambdas may capture their arguments by
  // reference because `change` runs before the step returns.
  template <typename F>
  RowSetup with(F change) const {
    RowSetup copy = *this;
    change(copy);
    return copy;
  }
};

// The row takes whichever profile is active at the time of the call, so a test must choose feed
// mode first, and `app` should come from that same profile.
AppRow build_row(const model::ProfileApp& app, const RowSetup& setup) {
  AppRow row = new_app_row(model::active_profile(), app);
  row.install_state_known = setup.scanned;
  // The "?" still makes an installation, but one whose version text can't be parsed. That differs
  // from std::nullopt, which leaves the row not installed: against release 2.0.0 the first is
  // expected to be Installed, the second would be judged by its download.
  if (setup.installed) row.installed = installed_at(*setup.installed == "?" ? "not a version" : *setup.installed);
  switch (setup.check) {
    case Check::None:
      break;
    case Check::NotAvailable:
      row.check = native::CheckNotAvailable{"offline"};
      break;
    case Check::ComingSoon:
      row.check = native::CheckComingSoon{};
      break;
    case Check::Found:
      row.check = native::CheckFound{release_with(setup.latest, setup.assets)};
      break;
  }
  // Tests whether a verdict was given, not what it says: blocked(false) must still create the
  // channel state, with a `blocked` of 0, or the case of an unblocked build would look like one
  // without a report.
  if (setup.channel_blocked)
    row.channel_builds = ChannelBuildState{{}, static_cast<std::uint8_t>(*setup.channel_blocked)};
  return row;
}

class AppRows : public AppTest {
 protected:
  // The profile row of `id` in the active profile (catalog mode unless feed mode was chosen).
  static const model::ProfileApp& profile_app(std::string_view id) {
    // The result refers to an entry of the profile active now. Look it up after choosing the mode,
    // and pass an id the profile holds, since the pointer is dereferenced below.
    const model::ProfileApp* app = model::find_profile_app(*model::active_profile(), id);
    EXPECT_NE(app, nullptr) << id;
    return *app;
  }
};

TEST_F(AppRows, StateTable) {
  struct Case {
    const char* name;
    // The mode decides what a missing download means for an app that isn't installed: with just a
    // Linux file on Windows, the catalog expects ComingSoon and feed mode NotAvailableHere.
    bool catalog;
    RowSetup row;
    AppState expected;
    // These two defaults let most cases stop after the expected state. With installs unsupported,
    // the missing scan no longer holds the row at Checking, so the same unscanned row is expected
    // to be Available.
    bool installs_supported = true;
    std::uint8_t os = kWindows;
  };
  // The cases also fix which fact wins. A missing scan hides a found release, and an installed app
  // is judged by versions: 1.5.0-rc.1 is newer than 1.4.0, 2.0.0-beta.1 is older than 2.0.0, and
  // 1.0.0+1 equals 1.0.0+2 because build metadata doesn't count here.
  const std::vector<Case> cases = {
      {"not scanned yet, whatever the release", true, RowSetup().unscanned().found(), AppState::Checking},
      {"not scanned, installs unsupported", false, RowSetup().unscanned().found(), AppState::Available, false},
      {"not checked", true, RowSetup(), AppState::Checking},
      {"check failed", true, RowSetup().checked(Check::NotAvailable), AppState::NotAvailableHere},
      {"coming soon", true, RowSetup().checked(Check::ComingSoon), AppState::ComingSoon},
      {"download for this computer", false, RowSetup().found(), AppState::Available},
      {"no matching asset, feed mode", false, RowSetup().found().files({"photo-1.0.0-linux-x64.AppImage"}),
       AppState::NotAvailableHere},
      {"no matching asset, catalog", true, RowSetup().found().files({"photo-1.0.0-linux-x64.AppImage"}),
       AppState::ComingSoon},
      {"no matching asset, catalog, build blocked", true,
       RowSetup().found().files({"photo-1.0.0-linux-x64.AppImage"}).blocked(true), AppState::NotAvailableHere},
      {"channel build not blocked, no asset name matches", true,
       RowSetup().found().files({"Photo-1.0.0-x64.msi"}).blocked(false), AppState::Available},
      {"release without assets, catalog", true, RowSetup().found().files({}), AppState::ComingSoon},
      {"release without assets, feed mode", false, RowSetup().found().files({}), AppState::NotAvailableHere},
      {"unsupported system", false, RowSetup().found(), AppState::NotAvailableHere, true, kUnsupportedOs},
      {"installed, same version", true, RowSetup().at("1.4.0").found("1.4.0"), AppState::UpToDate},
      {"installed, newer release candidate", true, RowSetup().at("1.4.0").found("1.5.0-rc.1"),
       AppState::UpdateAvailable},
      {"installed, pre-release of the same version", true, RowSetup().at("2.0.0").found("2.0.0-beta.1"),
       AppState::UpToDate},
      {"installed, older release", true, RowSetup().at("2.0.0").found("1.9.9"), AppState::UpToDate},
      {"installed, only the build differs", true, RowSetup().at("1.0.0+1").found("1.0.0+2"), AppState::UpToDate},
      {"installed, version unreadable", true, RowSetup().at("?").found("2.0.0"), AppState::Installed},
      {"installed, check failed", true, RowSetup().at("1.0.0").checked(Check::NotAvailable), AppState::Installed},
      {"installed, release without version", true, RowSetup().at("1.0.0").found("nightly"), AppState::Installed},
      {"installed, newer release but no download here (catalog)", true, RowSetup().at("1.0.0").found("1.1.0").files({}),
       AppState::Installed},
  };
  for (const Case& c : cases) {
    // Cases of both modes are mixed in the table, so the feed mode of one case must be undone
    // before the next. The row is built after the mode is chosen because it takes the active
    // profile.
    testsupport::reset_profile_state();
    if (!c.catalog) use_feed_mode();
    const AppRow row = build_row(profile_app("photo"), c.row);
    EXPECT_EQ(app_state(row, c.os, kX64, c.installs_supported), c.expected) << c.name;
  }
}

TEST_F(AppRows, AssetAvailability) {
  // Made by hand so that the test controls the accepted prefixes: "notes" comes from the id and
  // "Notes" from the alias.
  model::ProfileApp notes;
  notes.id = "notes";
  notes.aliases = {"Notes"};
  struct Case {
    std::vector<std::string> assets;
    std::uint8_t os;
    bool expected;
  };
  // The same architecture code is expected to match both spellings, "x64" in the Windows names and
  // "x86_64" in the Linux ones. The prefix and the system must match as well, as the "other-" file
  // and the Windows file asked for on Linux show.
  const std::vector<Case> cases = {
      {{"notes-1.0.0-windows-x64.msi"}, kWindows, true},
      {{"notes-1.0.0-windows-x64-portable.zip"}, kWindows, true},
      {{"Notes-1.0.0-windows-x64.msi"}, kWindows, true},  // an extra prefix of the app
      {{"other-1.0.0-windows-x64.msi"}, kWindows, false},
      {{"notes-1.0.0-windows-x64.msi"}, kLinux, false},
      {{"notes-1.0.0-linux-x86_64.AppImage"}, kLinux, true},
      {{"notes-1.0.0-linux-x86_64.tar.gz"}, kLinux, true},
      {{"notes-1.0.0-windows-x64.msi"}, kUnsupportedOs, false},
      {{}, kWindows, false},
  };
  for (const Case& c : cases) {
    AppRow row = new_app_row(model::active_profile(), notes);
    row.check = native::CheckFound{release_with("1.0.0", c.assets)};
    EXPECT_EQ(platform_asset_available(row, c.os, kX64), c.expected)
        << (c.assets.empty() ? "no assets" : c.assets.front()) << " on " << int(c.os);
  }

  // The channel's verdict replaces the asset search, but only for a release with assets.
  AppRow row = new_app_row(model::active_profile(), notes);
  // No platform could match this name, so a positive answer below can come from nothing but the
  // channel state.
  row.check = native::CheckFound{release_with("1.0.0", {"anything.bin"})};
  row.channel_builds = ChannelBuildState{};
  EXPECT_TRUE(platform_asset_available(row, kUnsupportedOs, kX64));
  row.channel_builds->blocked = 1;
  EXPECT_FALSE(platform_asset_available(row, kWindows, kX64));
  // An unblocked verdict is not enough by itself: a release that offers no file stays unavailable.
  row.check = native::CheckFound{release_with("1.0.0")};
  row.channel_builds->blocked = 0;
  EXPECT_FALSE(platform_asset_available(row, kWindows, kX64));
  // The unblocked channel state is still on the row, but a check that says "coming soon" carries
  // no release to download.
  row.check = native::CheckComingSoon{};
  EXPECT_FALSE(platform_asset_available(row, kWindows, kX64));
}

// The choice is kept with the row; every change of what it depends on chooses again.
TEST_F(AppRows, TheChosenDownloadFollowsTheReleaseAndThePlatform) {
  model::ProfileApp notes;
  notes.id = "notes";
  AppRow row = new_app_row(model::active_profile(), notes);
  // Returns the name as a copy, with "none" for a null asset, so that expectations compare plain
  // text and hold no pointer into a release that is about to change.
  const auto chosen = [](const AppRow& r, std::uint8_t os) {
    const model::Asset* asset = platform_asset(r, os, kX64);
    return asset ? asset->name : std::string("none");
  };
  // The Linux file comes first, so the Windows answer can't be right just by taking the first
  // entry.
  row.check =
      native::CheckFound{release_with("1.0.0", {"notes-1.0.0-linux-x86_64.deb", "notes-1.0.0-windows-x64.msi"})};
  // The first call works the choice out, the second may answer from what the row kept, and the
  // third shows that a kept Windows choice isn't handed out for Linux.
  EXPECT_EQ(chosen(row, kWindows), "notes-1.0.0-windows-x64.msi");
  EXPECT_EQ(chosen(row, kWindows), "notes-1.0.0-windows-x64.msi") << "asked again";
  EXPECT_EQ(chosen(row, kLinux), "notes-1.0.0-linux-x86_64.deb") << "another platform";

  // A copy answers from its own release, not from the row it was copied from.
  const AppRow copy = row;
  // Compares addresses, not names. Both releases hold a file of this name, so only the address
  // shows that the copy doesn't answer with a pointer into the original row's list.
  EXPECT_EQ(platform_asset(copy, kLinux, kX64), &known_release(copy)->assets[0]);

  row.check = native::CheckFound{release_with("1.1.0", {"notes-1.1.0-windows-x64.msi"})};
  EXPECT_EQ(chosen(row, kWindows), "notes-1.1.0-windows-x64.msi") << "a new release";
  // Empties the list without assigning a new check. A choice kept from the call before would now
  // point at a destroyed asset, so the row has to notice the change by itself.
  std::get<native::CheckFound>(*row.check).release.assets.clear();
  EXPECT_EQ(chosen(row, kWindows), "none") << "the release changed in place";
  row.check = native::CheckFound{release_with("1.2.0", {"notes-1.2.0-windows-x64.msi"})};
  EXPECT_EQ(chosen(row, kWindows), "notes-1.2.0-windows-x64.msi");
  row.check.reset();
  EXPECT_EQ(chosen(row, kWindows), "none") << "no release";
  // The original has since had three other releases and lost its check; none of that may reach the
  // copy.
  EXPECT_EQ(chosen(copy, kLinux), "notes-1.0.0-linux-x86_64.deb") << "the copy kept its own";
}

// The state a row keeps with its release must be the one worked out afresh after every kind of
// change, whether the backend reports it or the row is changed in place.
TEST_F(AppRows, TheKeptStateFollowsEveryChangeOfTheRow) {
  namespace ev = native::event;
  LauncherApp app = make_app();
  app.installs_supported = true;
  app.platform_os = kWindows;
  app.platform_arch = kX64;
  // Wraps an event as a step that sends it through the real handler. The lambda is mutable because
  // it moves its captured event out, so each such step can be applied once only.
  const auto report = [](native::BackendEvent event) {
    return [event](LauncherApp& a) mutable { handle_backend_event(a, 0.0, std::move(event)); };
  };
  const auto found = [](const std::string& version, std::vector<std::string> assets) {
    return ev::AppCheck{native::CheckFound{release_with(version, assets)}, "photo", false};
  };
  // Held for the whole test, since a later step points the row's `app` into this profile.
  const model::ProfileSnapshot feed_mode = std::make_shared<const model::BrandProfile>(testing::feed_mode_profile());
  struct Step {
    const char* change;
    std::function<void(LauncherApp&)> apply;
    AppState expected;
  };
  // The steps build on each other, so inserting or moving one changes what the later ones start
  // from. For example, "another system" gives Installed because release 1.1.0 has just a Windows
  // file, and going back to Windows gives UpdateAvailable again since 1.0.0 is still installed.
  const std::vector<Step> steps = {
      {"the scan finds no installation", report(ev::InstalledChanged{"photo", std::nullopt}), AppState::Checking},
      {"a release with a download", report(found("1.0.0", {"photo-1.0.0-windows-x64.msi"})), AppState::Available},
      {"installed", report(ev::InstalledChanged{"photo", installed_at("1.0.0")}), AppState::UpToDate},
      {"a newer release", report(found("1.1.0", {"photo-1.1.0-windows-x64.msi"})), AppState::UpdateAvailable},
      {"the same release again", report(found("1.1.0", {"photo-1.1.0-windows-x64.msi"})), AppState::UpdateAvailable},
      {"another system", [](LauncherApp& a) { a.platform_os = kLinux; }, AppState::Installed},
      {"this system again", [](LauncherApp& a) { a.platform_os = kWindows; }, AppState::UpdateAvailable},
      {"the installed version changed in place",
       [](LauncherApp& a) { a.apps[0].installed->version = model::parse_version("1.1.0"); }, AppState::UpToDate},
      {"the release changed in place",
       [](LauncherApp& a) {
         // Changes the version alone. The installed version was set to 1.1.0 one step earlier, so
         // 1.2.0 turns UpToDate back into UpdateAvailable although the file list is the same.
         std::get<native::CheckFound>(*a.apps[0].check).release.version = model::parse_version("1.2.0");
       },
       AppState::UpdateAvailable},
      {"the installation removed", report(ev::InstalledChanged{"photo", std::nullopt}), AppState::Available},
      {"a release for another system", report(found("1.3.0", {"photo-1.3.0-linux-x86_64.deb"})), AppState::ComingSoon},
      {"the channel offers a build", report(ev::ChannelBuilds{"photo", {}, false}), AppState::Available},
      {"the channel blocks the build", [](LauncherApp& a) { a.apps[0].channel_builds->blocked = 1; },
       AppState::NotAvailableHere},
      {"the channel's verdict gone", [](LauncherApp& a) { a.apps[0].channel_builds.reset(); }, AppState::ComingSoon},
      {"installed again", report(ev::InstalledChanged{"photo", installed_at("1.0.0")}), AppState::Installed},
      {"the row now in a profile of release feeds",
       [&](LauncherApp& a) {
         // Profile and app entry are changed together, because the entry belongs to the profile.
         // The facts stay the same: 1.0.0 installed, and 1.3.0 with just a Linux file. The catalog
         // calls that Installed, while feed mode reports the newer release even without a download
         // for this system.
         a.apps[0].profile = feed_mode;
         a.apps[0].app = model::find_profile_app(*feed_mode, "photo");
       },
       AppState::UpdateAvailable},
      {"the installation removed there", report(ev::InstalledChanged{"photo", std::nullopt}),
       AppState::NotAvailableHere},
      {"a failed check", report(ev::AppCheck{native::CheckNotAvailable{"offline"}, "photo", false}),
       AppState::NotAvailableHere},
      {"not scanned", [](LauncherApp& a) { a.apps[0].install_state_known = false; }, AppState::Checking},
  };
  // The events name "photo" while the in-place changes use index 0, so both must mean the same
  // row.
  ASSERT_EQ(app.apps[0].id(), "photo");
  for (const Step& step : steps) {
    step.apply(app);
    // A reference, so that the row asked below is the one that still holds what it worked out for
    // the previous step.
    const AppRow& row = app.apps[0];
    ASSERT_NE(row.app, nullptr) << step.change;
    // The same facts in a row that has worked nothing out yet.
    AppRow fresh = new_app_row(row.profile, *row.app);
    // The facts are carried over one by one. Copying the whole row could bring its kept state
    // along and make the comparison prove nothing.
    if (row.check) fresh.check = *row.check;
    fresh.installed = row.installed;
    fresh.install_state_known = row.install_state_known;
    fresh.channel_builds = row.channel_builds;
    const AppState worked_out = app_state(fresh, app.platform_os, app.platform_arch, app.installs_supported);
    // The fresh row is checked against the table first, so that a wrong rule and a stale kept
    // state show up as different failures. The app's own row is then asked twice, since the second
    // answer may come from what the first one stored.
    EXPECT_EQ(worked_out, step.expected) << step.change;
    EXPECT_EQ(app_state(row, app.platform_os, app.platform_arch, app.installs_supported), worked_out) << step.change;
    EXPECT_EQ(app_state(row, app.platform_os, app.platform_arch, app.installs_supported), worked_out)
        << step.change << ", asked again";
  }
}

TEST_F(AppRows, StatusTexts) {
  struct Case {
    AppState state;
    bool installs_supported;
    StatusLabel expected;
  };
  // Support for installing changes the text of Available alone in these cases. The value 9 has no
  // enumerator and checks the fallback, which is the text and tone of Checking.
  const std::vector<Case> cases = {
      {AppState::Checking, true, {"Checking…", StatusTone::Faint}},
      {AppState::Available, true, {"Available to install", StatusTone::Accent}},
      {AppState::Available, false, {"Available", StatusTone::Accent}},
      {AppState::UpToDate, true, {"Installed · up to date", StatusTone::Success}},
      {AppState::UpdateAvailable, true, {"Update available", StatusTone::Warning}},
      {AppState::Installed, true, {"Installed", StatusTone::Muted}},
      {AppState::NotAvailableHere, true, {"Not available here", StatusTone::Faint}},
      {AppState::ComingSoon, true, {"Coming soon", StatusTone::Faint}},
      {static_cast<AppState>(9), true, {"Checking…", StatusTone::Faint}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status_labels(c.state, c.installs_supported), c.expected) << int(c.state);
  }

  // The same texts in German, through the catalogs.
  set_language(*language_by_code("de"));
  // The pair is needed: the first check proves that the text is no longer English, the second that
  // it is the catalog's own translation.
  EXPECT_NE(status_labels(AppState::UpdateAvailable, true).text, "Update available");
  EXPECT_EQ(status_labels(AppState::UpdateAvailable, true).text, std::string(tr("Update available")));
}

TEST_F(AppRows, JobStatusTexts) {
  // Must come before the look-up below, which returns an entry of the active profile.
  use_feed_mode();
  const model::ProfileApp& photo = profile_app("photo");
  struct Case {
    const char* name;
    // Empty means that no job is running, so the row gets no progress at all.
    std::optional<native::ProgressStage> stage;
    bool partial;
    AppState state;
    StatusLabel expected;
  };
  using Stage = native::ProgressStage;
  // A running stage wins over a kept partial file, and a partial file wins over the plain state.
  // The state picks the wording: Downloading reads "Downloading…" for an app that is Available but
  // "Updating…" for one that is Installed, and a paused job likewise reads "Download paused" or
  // "Update paused".
  const std::vector<Case> cases = {
      {"paused download, not installed",
       std::nullopt,
       true,
       AppState::Available,
       {"Download paused", StatusTone::Warning}},
      {"paused update", std::nullopt, true, AppState::UpdateAvailable, {"Update paused", StatusTone::Warning}},
      {"no job, nothing kept",
       std::nullopt,
       false,
       AppState::UpToDate,
       {"Installed · up to date", StatusTone::Success}},
      {"downloading", Stage::Downloading, false, AppState::Available, {"Downloading…", StatusTone::Accent}},
      {"updating", Stage::Downloading, true, AppState::Installed, {"Updating…", StatusTone::Accent}},
      {"reconnecting", Stage::Reconnecting, false, AppState::Available, {"Reconnecting…", StatusTone::Warning}},
      // The later stages read as the action area's bar does, never as the state before the job.
      {"installing", Stage::Installing, false, AppState::Available, {"Installing…", StatusTone::Accent}},
      {"verifying an update",
       Stage::Verifying,
       false,
       AppState::UpdateAvailable,
       {"Verifying checksum…", StatusTone::Accent}},
      {"waiting",
       Stage::WaitingForOtherApp,
       false,
       AppState::Available,
       {"Waiting for another app…", StatusTone::Accent}},
      {"removing", Stage::Removing, false, AppState::UpToDate, {"Removing…", StatusTone::Accent}},
  };
  for (const Case& c : cases) {
    AppRow row = new_app_row(model::active_profile(), photo);
    // The amounts are the same for each stage because the expected labels depend on the stage and
    // state, not on how far the job has come.
    if (c.stage) row.progress = native::DownloadProgress{*c.stage, 10, 100};
    row.partial_download.present = c.partial;
    EXPECT_EQ(job_status_label(row, c.state, true), c.expected) << c.name;
  }
}

// A download that failed for good says so on the status line, ahead of a kept partial file, with
// the reason as its hover text; a running attempt shows its stage instead.
TEST_F(AppRows, ADownloadThatFailedForGoodSaysWhy) {
  use_feed_mode();
  AppRow row = new_app_row(model::active_profile(), profile_app("photo"));
  // Built with the backend's own prefix, so the hover text below can show that the prefix is
  // dropped and the shorter "Couldn't download: " put before the remaining reason.
  row.download_failure = std::string(native::kDownloadFailedPrefix) + "couldn't connect: bad certificate";
  // A failed check is present from the start, so the row has two reasons to offer and the hover
  // text has to choose.
  row.check = native::CheckNotAvailable{"index: no answer", native::CheckFault::Offline};
  struct Case {
    const char* name;
    bool partial;
    AppState state;
    StatusLabel expected;
  };
  const std::vector<Case> cases = {
      {"not installed", false, AppState::Available, {"Download failed", StatusTone::Warning}},
      {"with a kept partial file", true, AppState::Available, {"Download failed", StatusTone::Warning}},
      {"an update", false, AppState::UpdateAvailable, {"Update failed", StatusTone::Warning}},
  };
  for (const Case& c : cases) {
    // One row serves all cases; the failure stays on it and just the partial file changes, which
    // shows that the file has no effect on the label.
    row.partial_download.present = c.partial;
    EXPECT_EQ(job_status_label(row, c.state, true), c.expected) << c.name;
  }
  // The reason without the words the status line already says; it goes before a failed check's.
  EXPECT_EQ(status_hover_text(row), "Couldn't download: couldn't connect: bad certificate");
  // The failure is still recorded, so this shows that a new attempt hides it without clearing it.
  row.progress = native::DownloadProgress{native::ProgressStage::Reconnecting, 0, 100};
  EXPECT_EQ(job_status_label(row, AppState::Available, true), (StatusLabel{"Reconnecting…", StatusTone::Warning}));
  // Both go, leaving the failed check as the one remaining reason; its hover text appears just
  // now. Once the check is cleared too, there is no hover text at all.
  row.progress.reset();
  row.download_failure.reset();
  EXPECT_EQ(status_hover_text(row), "Couldn't check for updates: index: no answer");
  row.check.reset();
  EXPECT_EQ(status_hover_text(row), std::nullopt);

  set_language(*language_by_code("ar"));
  row.download_failure = std::string(native::kDownloadFailedPrefix) + "x";
  EXPECT_EQ(job_status_label(row, AppState::Available, true).text, std::string(tr("Download failed")));
  // Guards the line above: without an Arabic translation tr() would give back the English text and
  // that comparison would pass without showing anything.
  EXPECT_NE(std::string(tr("Download failed")), "Download failed");
  set_language(kLanguages[0]);
}

TEST_F(AppRows, VersionTexts) {
  AppRow row = new_app_row(model::active_profile(), profile_app("photo"));
  // A new row has neither a check nor an installation, and both labels are absent rather than
  // empty texts.
  EXPECT_EQ(latest_version_label(row), std::nullopt);
  EXPECT_EQ(installed_version_label(row), std::nullopt);

  // Catalog mode reads the version from the release title.
  model::Release release = release_with("v2.1.0");
  // Title and tag differ on purpose. Removing the app's name from the title leaves "2.1 r3",
  // whereas the tag would give "2.1.0", so the expected text shows which one was read.
  release.name = "Photo 2.1 r3";
  row.check = native::CheckFound{release};
  EXPECT_EQ(latest_version_label(row), "2.1 r3");
  row.check = native::CheckNotAvailable{"offline"};
  EXPECT_EQ(latest_version_label(row), std::nullopt);

  // The installed label is the parsed version written out in full: "v" is dropped and "1.2"
  // becomes "1.2.0". A text that can't be parsed still means installed, so it falls back to the
  // word "Installed".
  for (const auto& [installed, label] : std::vector<std::pair<std::string, std::string>>{
           {"2.1.0", "2.1.0"}, {"v3.0.0-beta.2", "3.0.0-beta.2"}, {"1.2", "1.2.0"}, {"unknown", "Installed"}}) {
    row.installed = installed_at(installed);
    EXPECT_EQ(installed_version_label(row), label) << installed;
  }

  testsupport::reset_profile_state();
  use_feed_mode();
  // A new row is needed because the earlier one was made with the catalog profile. With the same
  // release, feed mode shows the parsed version "2.1.0" and ignores the title.
  AppRow feed_row = new_app_row(model::active_profile(), profile_app("photo"));
  feed_row.check = native::CheckFound{release};
  EXPECT_EQ(latest_version_label(feed_row), "2.1.0");
  // Without a parsed version the raw tag is the last resort.
  release.version.reset();
  release.tag = "nightly-7";
  feed_row.check = native::CheckFound{release};
  EXPECT_EQ(latest_version_label(feed_row), "nightly-7");
}

TEST(ReleaseVersionText, TitleAfterTheAppName) {
  model::ProfileApp photo;
  photo.name = "Photo";
  struct Case {
    const char* title;
    const char* expected;
  };
  // The title counts when it is the app's name, one space and some remaining text. Exactly one
  // space is removed, so a double space leaves " 2.1". "Photography 2" has no space after "Photo",
  // and "Photo " leaves nothing, so both fall back to the version.
  for (const Case& c : std::vector<Case>{{"Photo 2.1", "2.1"},
                                         {"Photo  2.1", " 2.1"},
                                         {"Photo", "1.0.0"},
                                         {"Photo ", "1.0.0"},
                                         {"Photography 2", "1.0.0"},
                                         {"Vector 2.1", "1.0.0"}}) {
    // The tag "v1.0" is the source of the fallback "1.0.0", which none of the titles could
    // produce.
    model::Release release = native::tagged_release("v1.0");
    release.name = c.title;
    EXPECT_EQ(model::release_version_text(photo, release), c.expected) << c.title;
  }
}

TEST_F(AppRows, OstrelDeliversItsOwnUpdates) {
  // The built-in catalog's Ostrel comes from the Pendry catalog.
  const model::ProfileApp& ostrel = profile_app("ostrel");
  struct Case {
    const char* name;
    std::optional<std::string> installed;
    std::string latest;
    std::string notes;
    bool expected;
  };
  // The answer is true when the app is installed, the release is newer, and the notes offer no
  // installer newer than the installed version. With 1.0.0 installed, " v1.2 " is read as 1.2.0
  // and gives false, while notes that can't be read count as offering no installer. Build metadata
  // counts in this rule, unlike in app_state: 1.2.0+2 is newer than 1.2.0+1.
  const std::vector<Case> cases = {
      {"installer offered is what is installed", "1.0.0", "1.2.0", R"({"installer_version":"1.0.0","en":"x","ar":"y"})",
       true},
      {"installer offered is newer", "1.0.0", "1.2.0", R"({"installer_version":"1.2.0"})", false},
      {"installer offered is older", "1.0.0", "1.2.0", R"({"installer_version":"0.9"})", true},
      {"notes are not JSON", "1.0.0", "1.2.0", "Ostrel manages its own automatic updates.", true},
      {"notes are not an object", "1.0.0", "1.2.0", R"(["1.2.0"])", true},
      {"no installer member", "1.0.0", "1.2.0", R"({"en":"x"})", true},
      {"installer member null", "1.0.0", "1.2.0", R"({"installer_version":null})", true},
      {"installer member a number", "1.0.0", "1.2.0", R"({"installer_version":2})", true},
      {"installer version unreadable", "1.0.0", "1.2.0", R"({"installer_version":"latest"})", true},
      {"installer version read leniently", "1.0.0", "1.2.0", R"({"installer_version":" v1.2 "})", false},
      {"no newer release", "1.2.0", "1.2.0", R"({"installer_version":null})", false},
      {"newer by build metadata only", "1.2.0+1", "1.2.0+2", R"({"installer_version":null})", true},
      {"installer newer by build metadata", "1.2.0+1", "1.2.0+2", R"({"installer_version":"1.2.0+2"})", false},
      {"not installed", std::nullopt, "1.2.0", R"({"installer_version":null})", false},
      {"installed version unreadable", "?", "1.2.0", R"({"installer_version":null})", false},
  };
  for (const Case& c : cases) {
    AppRow row = build_row(ostrel, RowSetup().at(c.installed).found(c.latest));
    // RowSetup has no notes, so they are put into the finished release. Its file list is still the
    // default one for photo, which shows that the rule doesn't depend on a matching download.
    std::get<native::CheckFound>(*row.check).release.notes = c.notes;
    EXPECT_EQ(ostrel_managed_update(row), c.expected) << c.name;
  }

  // Only a Pendry catalog product qualifies.
  AppRow photo = build_row(profile_app("photo"), RowSetup().at("1.0.0").found("1.2.0"));
  EXPECT_FALSE(ostrel_managed_update(photo));

  // The status line says who updates it, in catalog mode only.
  AppRow row = build_row(ostrel, RowSetup().at("1.0.0").found("1.2.0"));
  EXPECT_EQ(job_status_label(row, AppState::UpdateAvailable, true),
            (StatusLabel{"Update available — open Ostrel to update", StatusTone::Warning}));
}

TEST(ProductWordmark, SplitsTheFamilyWord) {
  model::ProfileApp app;
  // The two colours share no component, so taking the wrong one can't go unnoticed.
  app.dark = {0x10, 0x20, 0x30};
  app.light = {0xa0, 0xb0, 0xc0};
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  };
  // Splits off one "Vellum" at the very end, with exact case. The space before it stays in the
  // first part, so joining both parts gives the name back, and "VellumVellum" loses just its last
  // word.
  for (const Case& c : std::vector<Case>{{"Photo Vellum", "Photo ", "Vellum"},
                                         {"Photo", "Photo", ""},
                                         {"Vellum", "", "Vellum"},
                                         {"VellumVellum", "Vellum", "Vellum"},
                                         {"Photo vellum", "Photo vellum", ""},
                                         {"Vellum Photo", "Vellum Photo", ""}}) {
    app.name = c.name;
    const Wordmark light = product_wordmark_layout(app, 20.0F, false);
    EXPECT_EQ(light.first.text, c.first) << c.name;
    EXPECT_EQ(light.second.text, c.second) << c.name;
  }
  app.name = "Photo Vellum";
  const Wordmark light = product_wordmark_layout(app, 20.0F, false);
  EXPECT_EQ(light.first.colour, (model::Rgb{0, 0, 0}));
  // The product colours are crossed with the theme: the light layout uses the app's dark colour
  // and the dark layout its light one.
  EXPECT_EQ(light.second.colour, app.dark);
  // The spacing is -0.03 times the size of 20 passed in. The comparison allows for float rounding.
  EXPECT_FLOAT_EQ(light.letter_spacing, -0.6F);
  const Wordmark dark = product_wordmark_layout(app, 20.0F, true);
  EXPECT_EQ(dark.first.colour, (model::Rgb{0xff, 0xff, 0xff}));
  EXPECT_EQ(dark.second.colour, app.light);
}

TEST_F(AppRows, TheRowIndexFollowsEveryChangeOfTheList) {
  const auto ids = [](const std::vector<AppRow>& rows) {
    std::vector<std::string> out;
    for (const AppRow& row : rows) out.push_back(row.id());
    return out;
  };
  std::vector<AppRow> rows;
  for (const char* id : {"photo", "vector", "light"})
    rows.push_back(new_app_row(model::active_profile(), profile_app(id)));
  // One index lives through all the changes, so at each check it still holds what it learned from
  // the previous list.
  AppRowIndex index;
  // Compares the index with the plain search by address. "sheet" is missing at first and "vector"
  // disappears for a while, so ids that come and go are covered along with "nothing", which is
  // never there.
  const auto agrees = [&](const char* when) {
    for (const char* id : {"photo", "vector", "light", "sheet", "nothing"}) {
      EXPECT_EQ(index.find(rows, id), find_app_row(rows, id)) << when << ": " << id;
    }
  };
  agrees("built");
  // An index that compared just the buffer address and the length would miss this and return the
  // rows at their old places.
  std::swap(rows[0], rows[2]);  // in place: same buffer and length
  agrees("swapped");
  rows[1] = new_app_row(model::active_profile(), profile_app("sheet"));  // a row replaced in place
  agrees("replaced");
  // May move the rows to a new buffer, and brings back "vector", which the replacement above
  // removed, at a new place.
  rows.push_back(new_app_row(model::active_profile(), profile_app("vector")));
  agrees("appended");
  // Shifts each remaining row down by one, so remembered places are off even for rows that didn't
  // change.
  rows.erase(rows.begin());
  agrees("erased");
  rows = std::vector<AppRow>{new_app_row(model::active_profile(), profile_app("photo"))};
  agrees("another list");
  // Makes sure that the last comparison ran on the intended list.
  EXPECT_EQ(ids(rows), std::vector<std::string>{"photo"});
}

// The index tries the row it found last and the one after it before its map: a later row of an
// id, or a row changed in place at those places, must not be taken for the first of its id.
TEST_F(AppRows, TheRowIndexAnswersTheFirstRowOfAnIdWhateverWasFoundBefore) {
  // "photo" is at places 0 and 2, "vector" at 1 and 4, so each has a later double that a shortcut
  // could return by mistake.
  std::vector<AppRow> rows;
  for (const char* id : {"photo", "vector", "photo", "light", "vector"})
    rows.push_back(new_app_row(model::active_profile(), profile_app(id)));
  AppRowIndex index;
  // The order matters, since each look-up sets where the next one starts. After "vector" at 1 the
  // following row is the "photo" at 2, but 0 is expected; after "light" at 3 the following row is
  // the "vector" at 4, but 1 is expected.
  const struct {
    const char* id;
    std::size_t place;  // in `rows`; 5 for none
  } sequence[] = {
      {"photo", 0},  {"photo", 0},   {"vector", 1}, {"photo", 0},   // the row after holds a later "photo"
      {"vector", 1}, {"vector", 1},  {"light", 3},  {"vector", 1},  // and a later "vector"
      {"light", 3},  {"nothing", 5}, {"photo", 0},
  };
  for (const auto& step : sequence) {
    EXPECT_EQ(index.find(rows, step.id), step.place < rows.size() ? &rows[step.place] : nullptr) << step.id;
  }
  // Changed in place where the next look-up begins: the row found last and the one after it.
  EXPECT_EQ(index.find(rows, "vector"), &rows[1]);
  rows[1] = new_app_row(model::active_profile(), profile_app("sheet"));
  rows[2] = new_app_row(model::active_profile(), profile_app("audio"));
  // "sheet" and "audio" are now at those two places, while "vector" must be found at 4, its sole
  // remaining row. The list is not changed between these look-ups.
  for (const char* id : {"sheet", "audio", "vector", "photo", "light"}) {
    EXPECT_EQ(index.find(rows, id), find_app_row(rows, id)) << id;
  }
}

// The id order is the stable sort of the places by id after any change of the list.
TEST_F(AppRows, TheIdOrderFollowsEveryChangeOfTheList) {
  // The two "photo" rows make stability visible: the first expected order is {2, 1, 3, 0}, with
  // place 1 before place 3.
  std::vector<AppRow> rows;
  for (const char* id : {"vector", "photo", "light", "photo"})
    rows.push_back(new_app_row(model::active_profile(), profile_app(id)));
  AppRowIdOrder order;
  const auto sorted = [&](const char* when) {
    // Worked out afresh from the current rows on each call, starting from the places in list order
    // so that the stable sort keeps equal ids in that order.
    std::vector<std::size_t> expected(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].id() < rows[b].id(); });
    EXPECT_EQ(order.of(rows), expected) << when;
  };
  sorted("built");
  sorted("unchanged");
  // Same buffer, same length and same set of ids, so just the ids at their places reveal the
  // change; the expected order becomes {0, 1, 3, 2}.
  std::swap(rows[0], rows[2]);
  sorted("swapped in place");
  rows[1] = new_app_row(model::active_profile(), profile_app("audio"));
  sorted("a row replaced in place");
  rows.push_back(new_app_row(model::active_profile(), profile_app("cad")));
  sorted("appended");
  // The rows are now audio, vector, photo and cad, so the order must be {0, 3, 2, 1}, with no
  // place left over from the longer list.
  rows.erase(rows.begin());
  sorted("erased");
  rows = std::vector<AppRow>{new_app_row(model::active_profile(), profile_app("sheet")),
                             new_app_row(model::active_profile(), profile_app("photo"))};
  sorted("another list of the same length");
  // An empty list must give an empty order, not the one kept from before.
  rows.clear();
  sorted("empty");
}

}  // namespace
}  // namespace tolvane::ui
