// The items of an app's "…" menu for each state, and what choosing each one does.

#include <gtest/gtest.h>

#include "app_test_fixture.h"
#include "ui/details/details_actions_model.h"

namespace tolvane::ui::testing {
namespace {

// Checks an app's menu in two steps: details_action_items builds the items from the row, its state
// and the app's settings, and apply_details_action carries out a chosen one. The tests edit a row,
// compare the item labels, then apply an item and look at its effect. That effect is a request to
// the backend, a dialog, a changed setting or a returned address. sent() gives the recorded
// requests as "Request:app".
class DetailsActions : public AppTest {
 protected:
  // Refers to the row inside the app, not a copy, so a test's edits are what the app sees when it
  // looks the row up by id.
  AppRow& photo(LauncherApp& app) { return *find_app_row(app.apps, "photo"); }

  // The labels in order, a separator written as "|" before its item.
  static std::vector<std::string> labels(const std::vector<DetailsAction>& items) {
    std::vector<std::string> out;
    for (const DetailsAction& item : items) {
      // The separator is a flag on the item after it, not an item. A position in this list can
      // therefore be higher than the item's own index.
      if (item.separator_before) out.emplace_back("|");
      out.push_back(item.label + (item.enabled ? "" : " (disabled)"));
    }
    return out;
  }
};

using Labels = std::vector<std::string>;

TEST_F(DetailsActions, ItemsFollowTheStateInTheirFixedOrder) {
  LauncherApp app = make_app();
  AppRow& row = photo(app);
  row.check = native::CheckFound{release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"})};
  // With the installer kept on disk, Available and UpdateAvailable offer "Download again" and
  // UpToDate offers "Reinstall".
  row.installer_kept = true;
  struct Case {
    AppState state;
    bool links;
    Labels expected;
  };
  const Case cases[] = {
      {AppState::Available, true, {"Release notes", "Download again", "|", "Product page", "|", "Hide App"}},
      {AppState::UpToDate,
       true,
       {"Release notes", "Open", "Show in Explorer", "Reinstall", "|", "Uninstall…", "|", "Product page", "|",
        "Hide App"}},
      {AppState::UpdateAvailable,
       false,
       {"Release notes", "Download again", "Open", "Show in Explorer", "|", "Uninstall…", "|", "Hide App"}},
      {AppState::Installed, false, {"Release notes", "Open", "Show in Explorer", "|", "Uninstall…", "|", "Hide App"}},
      {AppState::NotAvailableHere, false, {"Release notes", "|", "Hide App"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(labels(details_action_items(app, row, c.state, c.links)), c.expected);
  }
  // A partial download held: no "Download again"; an installed app without a release: no notes.
  row.partial_download.present = true;
  EXPECT_EQ(labels(details_action_items(app, row, AppState::Available, false)),
            (Labels{"Release notes", "|", "Hide App"}));
  // Drops the release from the row, and with it the release notes item.
  row.check.reset();
  EXPECT_EQ(labels(details_action_items(app, row, AppState::Installed, false)),
            (Labels{"Open", "Show in Explorer", "|", "Uninstall…", "|", "Hide App"}));
}

TEST_F(DetailsActions, ABlockedBuildGreysReinstallAndNeverSendsInstall) {
  LauncherApp app = make_app();
  AppRow& row = photo(app);
  row.check = native::CheckFound{release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"})};
  row.installer_kept = true;
  // The build is blocked, with the reason given in English and Arabic. An up-to-date app still
  // shows Reinstall, greyed, while an available one loses "Download again" altogether.
  row.channel_builds = ChannelBuildState{{{"Needs 8 GB", "يحتاج 8 جيجابايت"}}, 1};
  EXPECT_EQ(labels(details_action_items(app, row, AppState::UpToDate, false)),
            (Labels{"Release notes", "Open", "Show in Explorer", "Reinstall (disabled)", "|", "Uninstall…", "|",
                    "Hide App"}));
  EXPECT_EQ(labels(details_action_items(app, row, AppState::Available, false)),
            (Labels{"Release notes", "|", "Hide App"}));
  // The menu no longer offers this action, so it is made by hand. Applying it may still send
  // Cancel but no Install, which means the block is checked again when the action is applied and
  // not just when the menu is built.
  DetailsAction again;
  again.kind = DetailsActionKind::DownloadAgain;
  apply_details_action(app, "photo", again);
  EXPECT_EQ(sent(), (Labels{"Cancel:photo"}));
}

TEST_F(DetailsActions, DownloadOnlyCopiesOfferTheSystemsDownloadsInKindOrder) {
  LauncherApp app = make_app();
  app.installs_supported = false;
  AppRow& row = photo(app);
  // The portable zip comes first here, yet the menu must list the installer first and leave out
  // the macOS image.
  model::Release release = release_with(
      "v2.0.0", {"photo-2.0.0-windows-x64-portable.zip", "photo-2.0.0-windows-x64.msi", "photo-2.0.0-macos-arm64.dmg"});
  release.assets[0].size = 3 * 1024 * 1024;
  // Shown in powers of 1024: 2,000,000,000 / 1,073,741,824 is about 1.86, hence "1.9 GB".
  release.assets[1].size = 2'000'000'000;
  row.check = native::CheckFound{release};
  const std::vector<DetailsAction> items = details_action_items(app, row, AppState::Available, false);
  EXPECT_EQ(labels(items),
            (Labels{"Release notes", "|", "Installer (.msi) · 1.9 GB", "Portable (.zip) · 3 MB", "|", "Hide App"}));
  // Index 1 is the installer, since the "|" in the labels is not an item. Its address is returned
  // for the caller to open, and nothing is sent to the backend.
  EXPECT_EQ(apply_details_action(app, "photo", items[1]), "https://example.test/photo-2.0.0-windows-x64.msi");
  EXPECT_TRUE(sent().empty());
  // No system to download for: no separator and no option.
  app.platform_os = 255;
  EXPECT_EQ(labels(details_action_items(app, row, AppState::Available, false)),
            (Labels{"Release notes", "|", "Hide App"}));
}

TEST_F(DetailsActions, FeedModeLinksAndHiding) {
  // Called before make_app, so that the app's rows are built under this profile.
  use_feed_mode();
  LauncherApp app = make_app();
  AppRow& row = photo(app);
  std::vector<DetailsAction> items = details_action_items(app, row, AppState::Checking, true);
  // No release is known while checking, so the links come first, and their separator stays even
  // with nothing above it.
  EXPECT_EQ(labels(items), (Labels{"|", "Website", "GitHub repository", "All releases", "|", "Hide App"}));
  // Covers the three links only; the fourth item hides the app.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(items[i].url.starts_with("https://")) << items[i].url;
  apply_details_action(app, "photo", items.back());
  EXPECT_TRUE(app.settings.hidden.contains("photo"));
  // The items are a snapshot, so they are built again to see the label turn into "Unhide App".
  items = details_action_items(app, row, AppState::Checking, false);
  EXPECT_EQ(labels(items), (Labels{"|", "Unhide App"}));
  apply_details_action(app, "photo", items.back());
  EXPECT_FALSE(app.settings.hidden.contains("photo"));
}

TEST_F(DetailsActions, EachItemSendsItsRequestOrOpensItsDialog) {
  LauncherApp app = make_app();
  AppRow& row = photo(app);
  row.check = native::CheckFound{release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"})};
  row.installer_kept = true;
  // Applies an action with nothing but its kind set and returns what was sent. The expectations
  // below list only their own requests, so they rely on sent() not repeating earlier ones.
  const auto chosen = [&](DetailsActionKind kind) {
    DetailsAction action;
    action.kind = kind;
    apply_details_action(app, "photo", action);
    return sent();
  };
  // Two requests in this order, Cancel before Install, while Reinstall sends Install alone.
  EXPECT_EQ(chosen(DetailsActionKind::DownloadAgain), (Labels{"Cancel:photo", "Install:photo"}));
  EXPECT_EQ(chosen(DetailsActionKind::Open), Labels{"Launch:photo"});
  EXPECT_EQ(chosen(DetailsActionKind::Reveal), Labels{"Reveal:photo"});
  EXPECT_EQ(chosen(DetailsActionKind::Reinstall), Labels{"Install:photo"});
  // These kinds only set app.dialog, so the request list stays empty. Choosing Uninstall
  // afterwards replaces the notes dialog.
  EXPECT_TRUE(chosen(DetailsActionKind::ReleaseNotes).empty());
  EXPECT_EQ(app.dialog, Dialog{dialog::ReleaseNotes{"photo"}});
  EXPECT_TRUE(chosen(DetailsActionKind::Uninstall).empty());
  EXPECT_EQ(app.dialog, Dialog{dialog::Uninstall{"photo"}});
}

}  // namespace
}  // namespace tolvane::ui::testing
