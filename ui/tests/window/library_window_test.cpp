// The library on a real window: 40 apps in mixed states (installed, update available,
// downloading 40%, paused, blocked, not available here) as the card grid and as the table, in
// English and in Arabic, written as PNG screenshots and checked for their layout.

#include <gtest/gtest.h>

#include <string>

#include "../model/library_rows.h"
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
    if (IsSkipped()) return;
    use_library(40);
    for (std::size_t i = 0; i < 40; ++i) {
      const auto& a = app_at(i);
      switch (i % 8) {
        case 0: set(i, RowOf(a).found("2.1.0").at("2.1.0")); break;
        case 1: set(i, RowOf(a).found("3.2.0").at("3.1.4")); break;
        case 2: set(i, RowOf(a).found("1.4.0").downloading(12, 30)); break;
        case 3: set(i, RowOf(a).found("1.4.0").partial(9u << 20, 30u << 20)); break;
        case 4: set(i, RowOf(a).found("0.9.0").blocked(1, {{"Needs a newer graphics driver", "يحتاج برنامج تشغيل أحدث"}})); break;
        case 5: set(i, RowOf(a).offline("the release server did not answer")); break;
        case 6: set(i, RowOf(a).found("5.0.0")); break;
        default: set(i, RowOf(a).found("2.0.0").at("1.0.0").job(native::ProgressStage::Installing)); break;
      }
    }
    native::Notice notice;
    notice.id = "welcome";
    notice.title = "Tolvane now keeps your downloads";
    notice.body = "Paused downloads resume where they stopped.";
    notice.link = "https://example.test/news";
    app->feed_notices = {notice};
  }

  // Draws the library a few frames (fonts, pictures and measured frames settle) and writes the
  // screenshot; the last frame's widget log stays for the checks.
  void shoot(testing::WindowStage& stage, const std::string& name) {
    const testing::Shot shot = stage.shoot([&](Gui& gui) {
      gui.central_panel("library", [&](Ui& ui) { library_view(ui, *app, palette_for(gui.dark()).text_muted); });
    }, 4);
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(testing::write_screenshot(shot, name)) << name;
  }
};

TEST_F(LibraryWindow, GridAndTableInEnglishAndArabic) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  Gui& gui = stage.gui();

  for (const bool arabic : {false, true}) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const std::string language = arabic ? "ar" : "en";
    SCOPED_TRACE(language);
    app->settings.view = ViewMode::Grid;
    shoot(stage, "library_grid_" + language + ".png");
    const WidgetLog& log = gui.widget_log();
    const WidgetRecord* first = log.find("card-openapp01");
    const WidgetRecord* second = log.find("card-openapp02");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->rect.height(), 280.0f);
    if (arabic) {
      EXPECT_EQ(second->rect.right, first->rect.left + 1) << "right to left the first card stands at the right";
    } else {
      EXPECT_EQ(second->rect.left, first->rect.right - 1) << "cards in reading order share their borders";
    }

    app->settings.view = ViewMode::Table;
    shoot(stage, "library_table_" + language + ".png");
    const WidgetRecord* app_cell = gui.widget_log().find("open-app01");
    const WidgetRecord* status = gui.widget_log().find("sort-" + std::string(tr("Status")));
    ASSERT_NE(app_cell, nullptr);
    ASSERT_NE(status, nullptr);
    if (arabic) {
      EXPECT_GT(app_cell->rect.left, status->rect.right - 1) << "the App column stands at the right";
    } else {
      EXPECT_LT(app_cell->rect.right, status->rect.left + 1);
    }
  }
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
