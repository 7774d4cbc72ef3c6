// The banners above the library: the launcher banner's actions and progress texts, its download
// address, and which announcements show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bidi/bidi.h"
#include "library_rows.h"
#include "ui/app/launcher_download.h"
#include "ui/views/library/banners_model.h"

namespace tolvane::ui {
namespace {

using native::ProgressStage;
using testing::LibraryTest;

// Tests what the banners above the library show, without drawing anything. The launcher banner is
// planned from two inputs, the app's state and a release, so the fixture tests call use_library,
// set a field on app and then build the plan again to see the change. Announcements come from the
// feed's notices less those that the settings record as dismissed. The last test needs no library:
// it picks a reading direction for a sentence and lays the sentence out with it.
class LibraryBanners : public LibraryTest {
 protected:
  // The page address is set to differ from the asset addresses, so a fallback to the release page
  // can be told from a chosen file.
  static model::Release launcher_release(std::vector<std::string> assets) {
    model::Release release = testing::release_with("v0.5.0", assets);
    release.html_url = "https://example.test/tolvane/releases/v0.5.0";
    return release;
  }
};

TEST_F(LibraryBanners, ActionsWithoutAnUpdateRunning) {
  use_library(1);
  // The portable zip stands first in the list, so getting the .msi below proves that the choice
  // goes by kind and not by list order.
  const model::Release release =
      launcher_release({"tolvane-0.5.0-windows-x64-portable.zip", "tolvane-0.5.0-windows-x64.msi"});
  app->self_update_supported = true;
  LauncherBannerPlan plan = launcher_banner_plan(*app, release);
  EXPECT_EQ(plan.title, "Tolvane 0.5.0 is available.");
  EXPECT_TRUE(plan.self_update);
  EXPECT_EQ(plan.page_url, release.html_url);
  EXPECT_EQ(plan.progress_text, std::nullopt);
  app->self_update_supported = false;
  plan = launcher_banner_plan(*app, release);
  EXPECT_FALSE(plan.self_update);
  EXPECT_EQ(plan.download_url, "https://example.test/tolvane-0.5.0-windows-x64.msi") << "the installer first";
  // With no installer in the release, the portable zip is taken instead.
  EXPECT_EQ(launcher_download_url(*model::active_profile(),
                                  launcher_release({"tolvane-0.5.0-windows-x64-portable.zip"}), 0, 0),
            "https://example.test/tolvane-0.5.0-windows-x64-portable.zip");
  EXPECT_EQ(
      launcher_download_url(*model::active_profile(), launcher_release({"tolvane-0.5.0-linux-x86_64.AppImage"}), 0, 0),
      release.html_url)
      << "nothing for this computer: the release page";
  // The release has Windows files, but 255 matches no system they are built for, so the page is
  // offered just as for the Linux-only release.
  EXPECT_EQ(launcher_download_url(*model::active_profile(), release, 255, 0), release.html_url);
}

TEST_F(LibraryBanners, ProgressTexts) {
  use_library(1);
  const model::Release release = launcher_release({});
  struct Case {
    native::DownloadProgress progress;
    std::string text;
    std::optional<float> fraction;
    bool cancel;
  };
  // 1'048'576 bytes read as 1 MB, so the first case is 1 of 3 MB. A total of 0 means the size is
  // unknown, which drops both the amounts and the fraction. Reconnecting shows no fraction even
  // with a total of 10, and waiting for other installs is the one stage here that can be
  // cancelled. The fractions are compared exactly, so the plan must arrive at the same float as
  // 1.0f / 3.
  const std::vector<Case> cases = {
      {{ProgressStage::Downloading, 1'048'576, 3'145'728}, "Downloading 1 MB of 3 MB", 1.0f / 3, false},
      {{ProgressStage::Downloading, 1'048'576, 0}, "Downloading…", std::nullopt, false},
      {{ProgressStage::Reconnecting, 5, 10}, "Downloading…", std::nullopt, false},
      {{ProgressStage::Verifying, 0, 0}, "Verifying…", std::nullopt, false},
      {{ProgressStage::WaitingForOtherApp, 0, 0}, "Waiting for other installs…", std::nullopt, true},
      {{ProgressStage::Installing, 0, 0}, "Installing, then restarting…", std::nullopt, false},
      {{ProgressStage::Removing, 0, 0}, "Installing, then restarting…", std::nullopt, false},
  };
  for (const Case& c : cases) {
    app->launcher_progress = c.progress;
    const LauncherBannerPlan plan = launcher_banner_plan(*app, release);
    EXPECT_EQ(plan.progress_text, c.text);
    EXPECT_EQ(plan.fraction, c.fraction) << c.text;
    EXPECT_EQ(plan.cancel, c.cancel) << c.text;
  }
}

TEST_F(LibraryBanners, AtMostThreeAnnouncementsNotDismissed) {
  use_library(1);
  // Four notices are one more than the limit, so "d" stays hidden until another one goes.
  for (const char* id : {"a", "b", "c", "d"}) {
    model::Notice notice;
    notice.id = id;
    app->feed_notices.push_back(notice);
  }
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const model::Notice& notice : visible_announcements(*app)) out.push_back(notice.id);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
  // Dismissing works through the settings alone. The filter runs before the limit: "b" gives up
  // its place and "d" moves up, with the feed's order kept.
  dismiss_notice(app->settings, "b");
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_TRUE(app->settings.dismissed_notices.contains("b"));
}

// The program's own sentences read in the interface's direction, the feed's in that of their
// first letter: either way the full stop lands at the sentence's end (visual order, left to right).
TEST(LibraryBannerTexts, FullStopsEndTheirSentences) {
  struct Case {
    const char* text;
    bool from_feed;
    bool interface_rtl;
    const char* visual;
  };
  // Digits and punctuation don't decide a direction: "2.0 — Tolvane" from the feed is read left to
  // right because T is its first letter, even in an Arabic interface.
  const Case cases[] = {
      {"يتوفر Tolvane 0.5.0.", false, true, ".Tolvane 0.5.0 يتوفر"},
      {"Tolvane 0.5.0 is available.", false, false, "Tolvane 0.5.0 is available."},
      {"Paused downloads resume where they stopped.", true, true, "Paused downloads resume where they stopped."},
      {"Paused downloads resume where they stopped.", true, false, "Paused downloads resume where they stopped."},
      {"تتوقف التنزيلات لساعة.", true, false, ".لساعة التنزيلات تتوقف"},
      {"تتوقف التنزيلات لساعة.", true, true, ".لساعة التنزيلات تتوقف"},
      {"2.0 — Tolvane", true, true, "2.0 — Tolvane"},
      {"2.0 ...", true, true, "... 2.0"},  // no letter: the interface's direction
  };
  for (const Case& c : cases) {
    const bool rtl = banner_text_rtl(c.text, c.from_feed, c.interface_rtl);
    EXPECT_EQ(bidi::visual_order(c.text, rtl), c.visual) << c.text << (c.interface_rtl ? " (Arabic)" : "");
  }
}

}  // namespace
}  // namespace tolvane::ui
