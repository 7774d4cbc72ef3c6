// The library on a real window: 40 apps in mixed states (installed, update available,
// downloading 40%, paused, blocked, not available here) as the card grid and as the table, in
// English and in Arabic, written as PNG screenshots and checked for their layout.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "../model/library_rows.h"
#include "ui/app/seen_key.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/library/library_view.h"
#include "ui/widgets/palette.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

using testing::LibraryTest;
using testing::RowOf;

constexpr int kWidth = 1120;
constexpr int kHeight = 760;

class LibraryWindow : public testing::ArabicFontTest<LibraryTest> {
 protected:
  void SetUp() override {
    ArabicFontTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one has to stop by itself
    // before it builds a library for a test that will not run.
    if (IsSkipped()) return;
    use_library(40);
    for (std::size_t i = 0; i < 40; ++i) {
      const auto& a = app_at(i);
      // The remainder deals out eight states in turn, so 40 apps give five of each: apps 0, 8, 16,
      // 24 and 32 are all up to date.
      switch (i % 8) {
        case 0:
          set(i, RowOf(a).found("2.1.0").at("2.1.0"));
          break;
        case 1:
          set(i, RowOf(a).found("3.2.0").at("3.1.4"));
          break;
        // 12 of 30 is the 40% download.
        case 2:
          set(i, RowOf(a).found("1.4.0").downloading(12, 30));
          break;
        // The shifts turn MiB into bytes: 9 MiB of 30 MiB are kept, so this download stands at
        // 30%.
        case 3:
          set(i, RowOf(a).found("1.4.0").partial(9u << 20, 30u << 20));
          break;
        case 4:
          set(i, RowOf(a).found("0.9.0").blocked(1, {{"Needs a newer graphics driver", "يحتاج برنامج تشغيل أحدث"}}));
          break;
        case 5:
          set(i, RowOf(a).offline("the release server did not answer"));
          break;
        // A release is found but no installed version is set, unlike case 0, where both are the
        // same.
        case 6:
          set(i, RowOf(a).found("5.0.0"));
          break;
        default:
          set(i, RowOf(a).found("2.0.0").at("1.0.0").job(native::ProgressStage::Installing));
          break;
      }
    }
    model::Notice notice;
    notice.id = "welcome";
    notice.title = "Tolvane now keeps your downloads";
    notice.body = "Paused downloads resume where they stopped.";
    notice.link = "https://example.test/news";
    app->feed_notices = {notice};
    model::Release launcher = testing::release_with("v0.5.0", {});
    launcher.html_url = "https://example.test/releases/v0.5.0";
    app->launcher_release = launcher;
  }

  // Draws the library a few frames (fonts, pictures and measured frames settle) and writes the
  // screenshot; the last frame's widget log stays for the checks.
  void shoot(testing::WindowStage& stage, const std::string& name) {
    const testing::Shot shot = stage.shoot(
        [&](Gui& gui) {
          gui.central_panel("library", [&](Ui& ui) { library_view(ui, *app, palette_for(gui.dark()).text_muted); });
        },
        4);
    // ASSERT_EQ leaves only this helper: on a wrong width no picture is written, yet the calling
    // test goes on to its own checks.
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(testing::write_screenshot(shot, name)) << name;
  }
};

TEST_F(LibraryWindow, GridAndTableInEnglishAndArabic) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  Gui& gui = stage.gui();

  for (const bool arabic : {false, true}) {
    // The language is set before drawing, and the tr() lookups below need the same one to find the
    // widgets by their translated text.
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const std::string language = arabic ? "ar" : "en";
    SCOPED_TRACE(language);
    app->settings.view = ViewMode::Grid;
    shoot(stage, "library_grid_" + language + ".png");
    // The records belong to the last frame drawn, so the grid is checked before the table is shot.
    const WidgetLog& log = gui.widget_log();
    const WidgetRecord* first = log.find("card-openapp01");
    const WidgetRecord* second = log.find("card-openapp02");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->rect.height(), 280.0f);
    if (arabic) {
      // Neighbours overlap by one pixel: with the first card's left edge at 800, the second's
      // right edge is at 801.
      EXPECT_EQ(second->rect.right, first->rect.left + 1) << "right to left the first card stands at the right";
    } else {
      EXPECT_EQ(second->rect.left, first->rect.right - 1) << "cards in reading order share their borders";
    }

    app->settings.view = ViewMode::Table;
    shoot(stage, "library_table_" + language + ".png");
    const WidgetRecord* app_cell = gui.widget_log().find("open-app01");
    // The header's id contains the translated title, so it differs between the two passes.
    const WidgetRecord* status = gui.widget_log().find("sort-" + std::string(tr("Status")));
    ASSERT_NE(app_cell, nullptr);
    ASSERT_NE(status, nullptr);
    if (arabic) {
      // The one pixel of slack lets the cells overlap by less than a pixel: with the status header
      // ending at 500, a left edge of 499.5 passes and 499 fails.
      EXPECT_GT(app_cell->rect.left, status->rect.right - 1) << "the App column stands at the right";
    } else {
      EXPECT_LT(app_cell->rect.right, status->rect.left + 1);
    }
  }
  // The language is shared state that outlives the test, so it goes back to the first one.
  set_language(kLanguages[0]);
}

using NewAppWindow = testing::ArabicFontTest<LibraryTest>;

// An app that a later catalog brought shows "New" on its card, in English and in Arabic.
TEST_F(NewAppWindow, ANewAppsCardInEnglishAndArabic) {
  use_library(6, true);
  for (std::size_t i = 0; i < 6; ++i) set(i, RowOf(app_at(i)).found("1.0.0"));
  // With its key gone app02 counts as not yet seen, which must be so before the first frame for
  // the badge to appear.
  app->settings.kesmark.seen_apps.erase(seen_key("app02"));
  app->settings.view = ViewMode::Grid;
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const std::string language = arabic ? "ar" : "en";
    SCOPED_TRACE(language);
    const testing::Shot shot = stage.shoot(
        [&](Gui& gui) {
          gui.central_panel("library", [&](Ui& ui) { library_view(ui, *app, palette_for(gui.dark()).text_muted); });
        },
        4);
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(testing::write_screenshot(shot, "library_new_badge_" + language + ".png"));
    const WidgetLog& log = stage.gui().widget_log();
    const WidgetRecord* card = log.find("card-openapp02");
    const WidgetRecord* badge = log.find(tr("New"));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(card->rect.contains(badge->rect.centre())) << "on the new app's card";
    // The badge's letters stand out from the card around them.
    const Rect r = badge->rect;
    // The card's own colour is sampled two pixels outside the badge at mid-height, on its
    // reading-start side: for a badge from 200 to 230 that is x = 198 in English and 232 in
    // Arabic.
    const std::array<int, 3> fill = shot.at(arabic ? r.right + 2.0f : r.left - 2.0f, r.centre().y);
    int ink = 0;
    for (float y = r.top; y < r.bottom; y += 1.0f) {
      for (float x = r.left; x < r.right; x += 1.0f) {
        const std::array<int, 3> p = shot.at(x, y);
        // The three channel differences are added up: 30 + 30 + 30 = 90 does not count as ink, 31
        // + 30 + 30 = 91 does, so faint shading is left out.
        if (std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) > 90) ++ink;
      }
    }
    EXPECT_GT(ink, 12) << "the badge's text is painted";
  }
  // Four frames in each language have not marked the app as seen; the Arabic pass depends on this
  // too, as it looks for the same badge again.
  EXPECT_EQ(app->settings.kesmark.seen_apps.count(seen_key("app02")), 0u) << "shown for less than a second";
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
