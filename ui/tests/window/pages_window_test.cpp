// The settings page, the about page and the machine report on a real window, in English (dark) and
// Arabic (light, mirrored), written as PNG screenshots and checked for their alignment.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/kes_about/about_model.h"
#include "ui/kes_about/machine_report.h"
#include "ui/kes_repositories/add_repository_model.h"
#include "ui/kes_repositories/repository_list.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/views/settings_page.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 1000;

feed::Profile sample_profile() {
  feed::Profile p;
  p.os = feed::OsFamily::Windows;
  p.os_name = "Windows 11 Pro";
  p.os_version = "22631.3880";
  p.windows_build = 22631;
  p.windows_ubr = 3880;
  p.native_arch = model::Arch::X64;
  p.process_arch = model::Arch::X64;
  p.cpu.brand = "AMD Ryzen 7 7840U";
  p.cpu.physical_cores = 8;
  p.cpu.logical_cores = 16;
  p.cpu.features = {"sse2", "avx2"};
  p.ram_mb = 32768;
  p.disk_free_mb = 251904;
  p.gpus = {{"AMD Radeon 780M", "AMD", 512}};
  return p;
}

class PagesWindow : public testing::ArabicFontTest<> {
 protected:
  // Draws `page` in the central panel for a few frames at `now` and keeps the last one as `name`.
  void shoot(const std::string& name, bool arabic, const std::function<void(Ui&, LauncherApp&)>& page,
             double start = 0.0) {
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    testing::WindowStage stage(kWidth, kHeight, arabic_);
    ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
    stage.theme(!arabic);
    LauncherApp app = new_launcher_app(std::make_unique<testsupport::RecordingBackend>(), default_settings());
    app.computer_report = sample_profile();
    native::event::DownloadCacheState cache;
    cache.folder = "C:\\Users\\rana\\AppData\\Local\\Tolvane\\downloads";
    cache.total_bytes = 734'003'200;
    app.memory.download_cache = DownloadCacheMemory{cache, 0.0};
    app.memory.about = AboutState{start, false};
    // The last frame comes two seconds on, when the page's animations have ended.
    double now = start;
    for (int i = 0; i < 4; ++i) {
      now = i == 3 ? start + 2.0 : now + 1.0 / 60.0;
      stage.frame(now, [&](Gui& gui) { gui.central_panel("page", [&](Ui& ui) { page(ui, app); }); });
    }
    const std::string file = name + (arabic ? "_ar.png" : "_en.png");
    EXPECT_TRUE(testing::write_screenshot(stage.pixels(), file)) << file;
    log_ = stage.log();
  }

  // The widget `id` lies against the start edge: the left one in English, the right one in Arabic.
  void expect_at_start(std::string_view id, bool arabic, float right_edge = kWidth) {
    const WidgetRecord* record = log_.find(id);
    ASSERT_NE(record, nullptr) << id;
    if (arabic) {
      EXPECT_GT(record->rect.right, right_edge - 30.0f) << id;
    } else {
      EXPECT_LT(record->rect.left, 30.0f) << id;
    }
  }

  WidgetLog log_;
};

TEST_F(PagesWindow, SettingsPage) {
  for (const bool arabic : {false, true}) {
    shoot("settings_page", arabic, [](Ui& ui, LauncherApp& app) {
      settings_general(ui, app, interface_is_arabic(), app.memory.download_cache.value_or(DownloadCacheMemory{}));
    });
    expect_at_start(tr("Language"), arabic);
    expect_at_start(tr("Download cache folder"), arabic);
    ASSERT_NE(log_.find(tr("Open")), nullptr);
    ASSERT_NE(log_.find(tr("Clear cache")), nullptr);
    // Right to left, the first button of a row is the rightmost.
    if (arabic) {
      EXPECT_GT(log_.find(tr("Open"))->rect.left, log_.find(tr("Clear cache"))->rect.right);
    } else {
      EXPECT_LT(log_.find(tr("Open"))->rect.right, log_.find(tr("Clear cache"))->rect.left);
    }
  }
}

TEST_F(PagesWindow, SettingsSections) {
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  for (const bool arabic : {false, true}) {
    shoot("settings_sections", arabic, [&](Ui& ui, LauncherApp& app) { settings_sections(ui, app, hooks); });
    expect_at_start(tr("Updates"), arabic);
  }
}

TEST_F(PagesWindow, AboutPage) {
  for (const bool arabic : {false, true}) {
    bool close = false;
    shoot("about_page", arabic, [&](Ui& ui, LauncherApp& app) { about_dialog(ui, close, app); });
    // The body is as wide as the dialog allows (the overlay centres it).
    expect_at_start("Tolvane", arabic, about_body_width(kWidth));
    ASSERT_NE(log_.find(tr("Open-source licences")), nullptr);
  }
}

TEST_F(PagesWindow, LicencesPage) {
  bool close = false;
  shoot("licences_page", false, [&](Ui& ui, LauncherApp& app) {
    app.memory.about->licences = true;
    about_dialog(ui, close, app);
  });
  EXPECT_NE(log_.find("MIT"), nullptr);
}

TEST_F(PagesWindow, AddRepositoryWindow) {
  for (const bool arabic : {false, true}) {
    AddRepositoryState state = fresh_add_repository_state();
    state.url = "https://repo.example/tools.json";
    state.key = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    state.error = "the repository's signature is not valid";
    shoot("add_repository", arabic, [&](Ui& ui, LauncherApp& app) { add_repository_window(ui, app, state, arabic); });
    expect_at_start(tr("Repository URL (HTTPS)"), arabic, std::clamp(kWidth - 80.0f, 100.0f, 510.0f));
  }
}

// The window filled in with text of four scripts (an address of the user's own language, a key,
// and the error), each field drawing every character.
TEST_F(PagesWindow, AddRepositoryWindowFilledInFourScripts) {
  struct Case {
    const char* code;
    const char* url;
  };
  for (const Case& c :
       {Case{"pl", "https://repozytorium.przykład.pl/źródła.json"},
        Case{"ru", "https://хранилище.пример.рф/каталог.json"}, Case{"ar", "https://مستودع.مثال/الأدوات.json"},
        Case{"ja", "https://リポジトリ.例/ツール.json"}}) {
    SCOPED_TRACE(c.code);
    const LanguageCatalog& language = *language_by_code(c.code);
    set_language(language);
    const bool arabic = std::string_view(c.code) == "ar";
    testing::WindowStage stage(kWidth, 520, arabic_);
    ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
    if (language.cjk_fonts != CjkFontNeed::None) install_fonts(stage.engine(), &language);
    LauncherApp app = new_launcher_app(std::make_unique<testsupport::RecordingBackend>(), default_settings());
    AddRepositoryState state = fresh_add_repository_state();
    state.url = c.url;
    state.key = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    const testing::Shot shot = stage.shoot(
        [&](Gui& gui) { gui.central_panel("page", [&](Ui& ui) { add_repository_window(ui, app, state, arabic); }); },
        4);
    EXPECT_TRUE(testing::write_screenshot(shot, std::string("add_repository_filled_") + c.code + ".png"));
    const WidgetRecord* url = stage.log().find("url");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->text, c.url);
    // A system without a CJK face (Wine's has none) draws Japanese as boxes: nothing to check there.
    if (language.cjk_fonts != CjkFontNeed::None && !stage.engine().font_definitions().fonts.contains("CJK")) continue;
    const auto block = stage.engine().layout(c.url, stage.gui().style().font(TextStyle::Body));
    for (const ShapedGlyph& glyph : block->glyphs) EXPECT_NE(glyph.glyph, 0u) << "byte " << glyph.cluster;
  }
  set_language(kLanguages[0]);
}

TEST_F(PagesWindow, MachineReport) {
  for (const bool arabic : {false, true}) {
    shoot("machine_report", arabic, [](Ui& ui, LauncherApp& app) { computer_panel(ui, app); });
    expect_at_start(tr("This computer"), arabic);
    ASSERT_NE(log_.find(tr("Copy report")), nullptr);
  }
}

}  // namespace
}  // namespace tolvane::ui
