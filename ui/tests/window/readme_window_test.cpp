// The whole window as the program draws it, on a real window, over the built-in catalog with apps
// in a few states: the library as the grid and as the list in English and Arabic, dark and light,
// the details drawer and the settings dialog, and the notice of new apps. Written as PNG
// screenshots; those named "readme_" are the README's pictures (scripts/readme-screenshots.sh
// makes them small and keeps them in docs/screenshots).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../model/app_test_fixture.h"
#include "testsupport/recording_platform.h"
#include "ui/app/toasts.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"
#include "ui/views/frame/show_frame.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

constexpr int kWidth = 1120;
constexpr int kHeight = 720;

class ReadmeWindow : public testing::ArabicFontTest<testing::AppTest> {
 protected:
  void SetUp() override {
    ArabicFontTest::SetUp();
    if (IsSkipped()) return;
    platform_.reduce_motion = true;  // the drawer stands open in the first frame
    hooks_ = platform_.hooks();
    Settings settings = default_settings();
    settings.kesmark.automatic_checks = AutoCheck::Off;
    app_ = make_app(settings);
    // A library in the states a user meets: installed, an update offered, a download under way,
    // available, and the rest still coming.
    const char* kVersions[] = {"2.4.1", "1.8.0", "3.0.2", "1.2.0", "0.9.4", "2.0.0"};
    for (std::size_t i = 0; i < app_.apps.size() && i < 6; ++i) {
      AppRow& row = app_.apps[i];
      model::Release release =
          testing::release_with(std::string("v") + kVersions[i], {row.id() + "-" + kVersions[i] + "-windows-x64.msi"});
      release.published_at = 1'765'000'000 - static_cast<std::int64_t>(i) * 86'400 * 9;
      release.assets[0].size = (40 + 7 * i) * 1024 * 1024;
      release.notes = "Faster start, a tidier toolbar and fixes for long file names.";
      row.check = native::CheckFound{release};
      row.install_state_known = true;
      if (i == 0 || i == 3) row.installed = testing::installed_at(kVersions[i]);
      if (i == 1) row.installed = testing::installed_at("1.7.2");
      if (i == 2) row.progress = native::DownloadProgress{native::ProgressStage::Downloading, 23u << 20, 61u << 20};
    }
    for (std::size_t i = 6; i < app_.apps.size(); ++i) {
      app_.apps[i].check = native::CheckComingSoon{};
      app_.apps[i].install_state_known = true;
    }
  }

  // Draws the window's frame a few times (panels measure themselves, icons and glyphs settle) in
  // the language and theme, keeps the last frame's widget log and writes the picture as `name`.
  testing::Shot shoot(testing::WindowStage& stage, const std::string& name, const char* language, bool dark) {
    app_.settings.language = language;
    app_.settings.theme = dark ? ThemeChoice::Dark : ThemeChoice::Light;
    for (int i = 0; i < 8; ++i) {
      now_ += 1.0 / 60.0;
      stage.frame(now_, [&](Gui& gui) { show_frame(app_, gui, hooks_, setup_); });
    }
    log_ = stage.log();
    const testing::Shot shot = stage.pixels();
    EXPECT_EQ(shot.width, kWidth);
    EXPECT_TRUE(testing::write_screenshot(shot, name)) << name;
    return shot;
  }

  const WidgetRecord* find(std::string_view id) const {
    const WidgetRecord* record = log_.find(id);
    return record != nullptr ? record : log_.find_label(id);
  }

  testsupport::RecordingPlatform platform_;
  PlatformHooks hooks_;
  LauncherSetup setup_;
  LauncherApp app_;
  WidgetLog log_;
  double now_ = 0.0;
};

TEST_F(ReadmeWindow, TheLibraryAsGridAndListInBothDirectionsAndThemes) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  for (const char* language : {"en", "ar"}) {
    for (const bool dark : {true, false}) {
      for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
        const std::string name = std::string("readme_library_") + (view == ViewMode::Grid ? "grid" : "list") + "_" +
                                 language + "_" + (dark ? "dark" : "light") + ".png";
        SCOPED_TRACE(name);
        app_.settings.view = view;
        shoot(stage, name, language, dark);
        // The offered update's button, whole in the grid and in the list.
        const std::string update = fill_placeholders(tr("Update to {v}"), {{"v", "1.8.0"}});
        const WidgetRecord* first = find(update);
        ASSERT_NE(first, nullptr) << "the update is on the picture";
        EXPECT_EQ(first->text, update);
        // The library starts at the reading edge: beside the pane, on its far side in Arabic.
        const WidgetRecord* pane = find("kesmark-pane-search");
        ASSERT_NE(pane, nullptr);
        if (std::string_view(language) == "ar") {
          EXPECT_GT(pane->rect.left, first->rect.right);
        } else {
          EXPECT_LT(pane->rect.right, first->rect.left);
        }
      }
    }
  }
}

// The drawer of an app with an update: its title and Close at the top, no section for features
// it does not have.
TEST_F(ReadmeWindow, TheDetailsDrawerInEnglishAndArabic) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  app_.details_app = app_.apps[1].id();
  for (const char* language : {"en", "ar"}) {
    const bool dark = std::string_view(language) == "en";
    const std::string name = std::string("readme_details_") + language + ".png";
    SCOPED_TRACE(name);
    shoot(stage, name, language, dark);
    const WidgetRecord* close = find(tr("Close (Esc)"));
    ASSERT_NE(close, nullptr);
    EXPECT_GT(close->rect.top, 0.0f);
    EXPECT_LT(close->rect.bottom, 160.0f) << "Close at the drawer's top";
    EXPECT_EQ(find(tr("Features")), nullptr) << "the app has no features";
    EXPECT_NE(find(tr("Latest release")), nullptr);
  }
  app_.details_app.reset();
}

TEST_F(ReadmeWindow, TheSettingsDialogInEnglishAndArabic) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  app_.dialog = dialog::Settings{};
  for (const char* language : {"en", "ar"}) {
    const bool dark = std::string_view(language) == "en";
    const std::string name = std::string("readme_settings_") + language + ".png";
    SCOPED_TRACE(name);
    shoot(stage, name, language, dark);
    EXPECT_NE(find(tr("Settings")), nullptr);
    EXPECT_NE(find(tr("Language")), nullptr);
  }
  app_.dialog.reset();
}

// The notice of new apps, whose Latin and Japanese names wrap inside the toast in an Arabic
// sentence as they do in an English one, each drawn by a face that has it.
TEST_F(ReadmeWindow, TheNewAppsToastWrapsInEnglishAndArabic) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  setup_.load_cjk_face = [](const LanguageCatalog& language) {
    return load_cjk_fonts(language, inter_font_data()) != nullptr;
  };
  setup_.install_fonts = [&](const LanguageCatalog* cjk) {
    install_fonts(stage.engine(), cjk != nullptr ? load_cjk_fonts(*cjk, inter_font_data()) : nullptr, arabic_);
  };
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    app_.toasts.clear();
    set_language(*language_by_code(language));
    push_catalog_toast(app_.toasts, now_, "{count} new apps: {apps}", false,
                       {{"count", "6"},
                        {"apps",
                         "Vellum Notes, Vellum Sketch Studio, Vellum Ledger, Vellum Photo Lab, Vellum Mail, "
                         "\u30ce\u30fc\u30c8\u5e33"}});
    const testing::Shot shot = shoot(stage, std::string("toast_new_apps_") + language + ".png", language, true);
    (void)shot;
    const WidgetRecord* toast = find("toast-" + std::to_string(app_.toasts.at(0).id));
    ASSERT_NE(toast, nullptr);
    EXPECT_GT(toast->rect.height(), 70.0f) << "the names go on over several lines";
    EXPECT_GE(toast->rect.left, 0.0f);
    EXPECT_LE(toast->rect.right, static_cast<float>(kWidth));
    EXPECT_EQ(stage.engine().take_missing_cjk(), CjkFontNeed::None) << "the Japanese name had its face";
  }
  app_.toasts.clear();
}

}  // namespace
}  // namespace tolvane::ui
