// The dialogs' rules without a frame: sizes from the window, the download-cache question's
// cadence, the uninstall sentence, the launcher's download and the release notes' subject.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "ui/app/launcher_download.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/release_notes_model.h"
#include "ui/views/dialogs/settings_dialog_model.h"
#include "ui/views/dialogs/uninstall_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::release_with;

// Each width is the window's less 80, held between 0 and the dialog's own cap. At 560 that gives
// 480, which the alert cuts to its cap of 440 while the others take it whole; at 60 the result
// would be -20 and becomes 0.
TEST(DialogLayout, WidthsAreTheWindowLessEightyCappedPerDialog) {
  struct Case {
    float window_width;
    float alert;
    float update;
    float notes;
    float settings_catalog;
    float settings_other;
  };
  for (const Case& c : std::vector<Case>{{720, 440, 480, 560, 560, 520},
                                         {560, 440, 480, 480, 480, 480},
                                         {400, 320, 320, 320, 320, 320},
                                         {60, 0, 0, 0, 0, 0}}) {
    // The height stays at 500 throughout, since these rows vary the width alone.
    const Vec2 window{c.window_width, 500};
    SCOPED_TRACE(c.window_width);
    EXPECT_EQ(feed_alert_width(window), c.alert);
    EXPECT_EQ(launcher_update_width(window), c.update);
    EXPECT_EQ(release_notes_width(window), c.notes);
    EXPECT_EQ(settings_dialog_size(window, true).x, c.settings_catalog);
    EXPECT_EQ(settings_dialog_size(window, false).x, c.settings_other);
  }
}

TEST(DialogLayout, HeightsFollowTheWindow) {
  // The window's minimum size.
  EXPECT_EQ(settings_dialog_size({720, 500}, true).y, 420.0f);
  // At a window height of 500 the dialog is 420 high and its catalog body 290, which leaves 130
  // for everything around the body.
  EXPECT_EQ(settings_catalog_body_height({720, 500}), 290.0f);
  EXPECT_EQ(settings_catalog_body_height({720, 260}), 100.0f) << "never below 100";
  // 50 less 80 would be -30; the height stops at 0 instead of turning negative.
  EXPECT_EQ(settings_dialog_size({720, 50}, false).y, 0.0f);
  EXPECT_EQ(feed_alert_body_height({720, 500}), 250.0f);
  EXPECT_EQ(release_notes_body_height({720, 500}), 300.0f);
}

TEST(DialogLayout, TheSettingsFooterStacksOnlyWhenTheQuitButtonDoesNotFitBesideDone) {
  const Vec2 spacing{8, 6};
  // The two buttons and the gap need 150 + 8 + 90 = 248, so an exact fit still stays on one row.
  // Half a point less stacks them, and the height goes from 34 to 34 + 6 + 34 = 74.
  EXPECT_EQ(settings_footer_layout(true, 150, 90, spacing, 248), (SettingsFooter{false, 34}));
  EXPECT_EQ(settings_footer_layout(true, 150, 90, spacing, 247.5f), (SettingsFooter{true, 74}));
  EXPECT_EQ(settings_footer_layout(false, 150, 90, spacing, 100), (SettingsFooter{false, 34}))
      << "no quit button, nothing to stack";
  // 420 less 60 for the first deduction and 34 for the footer is 326, and a further 30 goes, five
  // times the spacing of 6.
  EXPECT_EQ(settings_sections_body_height(420, 60, {false, 34}, 6), 296.0f);
  // Here the deductions exceed the height, and the body ends at 0 rather than below it.
  EXPECT_EQ(settings_sections_body_height(100, 60, {true, 74}, 6), 0.0f);
}

class DialogRules : public AppTest {};

// The request name inspect_download_cache returns at `now`, or "" when it asks nothing.
std::string inspection(LauncherApp& app, double now) {
  // Asking has a side effect: inspect_download_cache notes the time in app.memory, so a second
  // call at the same `now` returns nothing.
  const auto request = inspect_download_cache(app, now);
  return request ? testsupport::request_name(*request) : "";
}

// The times are multiples of a quarter second, which a double holds exactly, so the cases at
// precisely five seconds are not blurred by rounding.
TEST_F(DialogRules, TheDownloadCacheIsInspectedAtMostEveryFiveSeconds) {
  LauncherApp app = make_app();
  EXPECT_EQ(inspection(app, 10.0), "DownloadCache:0") << "nothing kept yet: the first frame asks";
  ASSERT_TRUE(app.memory.download_cache);
  // The question itself stamps the record, before any answer exists. Without that stamp each frame
  // would ask again until the backend replied.
  EXPECT_EQ(app.memory.download_cache->received_at, 10.0);
  // 15.0 is exactly five seconds after the question and is still silent: the interval has to be
  // exceeded, not just reached.
  for (const double now : {10.0, 12.5, 15.0}) EXPECT_EQ(inspection(app, now), "") << now;
  EXPECT_EQ(inspection(app, 15.25), "DownloadCache:0");

  // An answer two seconds after the question starts the interval again.
  backend->push(native::event::DownloadCacheState{"C:\\Downloads", std::nullopt, 2048, false});
  // Running a frame takes the pushed event in and stamps the record with 17.25, the time of the
  // answer.
  frame(app, 17.25);
  ASSERT_TRUE(app.memory.download_cache);
  EXPECT_EQ(app.memory.download_cache->state.total_bytes, 2048u);
  EXPECT_EQ(inspection(app, 20.5), "") << "5.25 s after the question, 3.25 s after the answer";
  // 22.25 is five seconds after the answer at 17.25, so this is silent for the same reason as 15.0
  // above; a quarter second later the question goes out.
  EXPECT_EQ(inspection(app, 22.25), "");
  EXPECT_EQ(inspection(app, 22.5), "DownloadCache:0");
  EXPECT_EQ(app.memory.download_cache->state.folder, "C:\\Downloads") << "the figures are kept when asking again";
}

TEST_F(DialogRules, TheDownloadCacheIsInspectedAgainWhenAKeptRecordIsOld) {
  LauncherApp app = make_app();
  // The record is written by hand with empty figures. Its presence and its time decide, not what
  // the figures say.
  app.memory.download_cache = DownloadCacheMemory{{}, 100.0};
  EXPECT_EQ(inspection(app, 104.0), "") << "a record written less than 5 s earlier";
  EXPECT_EQ(inspection(app, 200.0), "DownloadCache:0");
}

// Only the folder, Windows installer and package manager origins change the sentence. The three
// package formats share one text, and the remaining origins use the same words as a missing
// install record.
TEST(DialogRulesUninstall, TheSentenceFollowsTheInstallOrigin) {
  using O = model::InstallOrigin;
  const std::string_view generic = "The app will be removed. Your documents and settings stay.";
  const std::string_view package =
      "Your system's package manager will remove it, and may ask for your password. Your documents and settings stay.";
  EXPECT_EQ(uninstall_sentence(std::nullopt), generic);
  for (const auto& [origin, sentence] : std::vector<std::pair<O, std::string_view>>{
           {O::Launcher, generic},
           {O::ApplicationsFolder, "The app will be moved to the Trash. Your documents and settings stay."},
           {O::WindowsInstaller,
            "Windows will remove it like any installed program. Your documents and settings stay."},
           {O::DebianPackage, package},
           {O::RpmPackage, package},
           {O::ArchPackage, package},
           {O::Flatpak, generic},
           {O::AppImage, generic},
           {O::SystemBinary, generic}}) {
    model::InstalledApp installed;
    installed.origin = origin;
    EXPECT_EQ(uninstall_sentence(installed), sentence) << static_cast<int>(origin);
  }
}

TEST_F(DialogRules, TheLauncherDownloadIsTheBestAssetForThisComputerElseTheReleasePage) {
  model::Release release =
      release_with("v0.5.0", {"tolvane-0.5.0-linux-x86_64.deb", "tolvane-0.5.0-linux-x86_64.AppImage",
                              "tolvane-0.5.0-linux-x86_64.rpm", "tolvane-0.5.0-windows-x64.zip",
                              "tolvane-0.5.0-windows-x64.msi", "photo-0.5.0-macos-arm64.dmg"});
  // The release page is the fallback for a computer that no asset suits, so it needs an address
  // unlike those of the assets.
  release.html_url = "https://example.test/releases/v0.5.0";
  const std::string base = "https://example.test/";
  struct Case {
    model::HostOs os;
    model::HostArch arch;
    std::string url;
  };
  // List order does not decide: the AppImage beats the Debian package listed before it, and the
  // .msi beats the earlier .zip. Linux on Arm64 finds x86_64 files only and falls back to the
  // page.
  for (const Case& c :
       std::vector<Case>{{model::HostOs::Linux, model::HostArch::X64, base + "tolvane-0.5.0-linux-x86_64.AppImage"},
                         {model::HostOs::Windows, model::HostArch::X64, base + "tolvane-0.5.0-windows-x64.msi"},
                         {model::HostOs::MacOs, model::HostArch::Arm64, release.html_url},  // only another app's image
                         {model::HostOs::Linux, model::HostArch::Arm64, release.html_url},
                         {model::HostOs::FreeBsd, model::HostArch::X64, release.html_url},
                         {model::HostOs::Unsupported, model::HostArch::X64, release.html_url}}) {
    EXPECT_EQ(launcher_download_url(*model::active_profile(), release, static_cast<std::uint8_t>(c.os),
                                    static_cast<std::uint8_t>(c.arch)),
              c.url)
        << static_cast<int>(c.os);
  }
  // Index 1 is the AppImage. It has to go first, because removing the Debian package at index 0
  // would shift the positions.
  release.assets.erase(release.assets.begin() + 1);  // no AppImage: the Debian package
  // The bare 2 and 0 stand for Linux and X64 here, so renumbering those enumerators would break
  // this expectation and the last one.
  EXPECT_EQ(launcher_download_url(*model::active_profile(), release, 2, 0), base + "tolvane-0.5.0-linux-x86_64.deb");
  release.assets.erase(release.assets.begin());  // nor a Debian package: an RPM is never offered
  EXPECT_EQ(launcher_download_url(*model::active_profile(), release, 2, 0), release.html_url);
}

TEST_F(DialogRules, TheReleaseNotesSubjectNeedsARowWithAKnownRelease) {
  LauncherApp app = make_app();
  EXPECT_EQ(release_notes_subject(app.apps, "nothing", true), std::nullopt);
  EXPECT_EQ(release_notes_subject(app.apps, "photo", true), std::nullopt) << "not checked yet";
  // The pointer leads into app.apps, so changing the check through it changes what the calls below
  // see. It holds as long as the rows are not moved.
  AppRow* photo = find_app_row(app.apps, "photo");
  ASSERT_NE(photo, nullptr);
  // A check that has run but carries no release counts the same as one that has not run.
  photo->check = native::CheckComingSoon{};
  EXPECT_EQ(release_notes_subject(app.apps, "photo", false), std::nullopt);
  model::Release release = release_with("v2.1.0");
  // The name is unlike the app's name plus version, so the two headings below can be told apart.
  release.name = "Photo 2.1 Spring";
  photo->check = native::CheckFound{release};
  const auto catalog = release_notes_subject(app.apps, "photo", true);
  ASSERT_TRUE(catalog);
  // Comparing addresses shows that the subject refers to the row in the list and not to a copy.
  EXPECT_EQ(catalog->row, photo);
  EXPECT_EQ(catalog->heading, "Photo 2.1 Spring");
  const auto github = release_notes_subject(app.apps, "photo", false);
  ASSERT_TRUE(github);
  // With false the heading is built from the app's name and the version, the tag v2.1.0 losing its
  // "v"; with true it is the release's own name.
  EXPECT_EQ(github->heading, "Photo 2.1.0");
}

}  // namespace
}  // namespace tolvane::ui
