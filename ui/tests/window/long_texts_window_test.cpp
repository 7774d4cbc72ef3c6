// Long texts on a real window: the List and grid layouts of a catalog library whose first app has
// a long name and an update to a long version, in English, Arabic and German, each action in
// reach; and a Japanese query typed in an English interface, drawn by the CJK face it brings in.
// Each is written as a PNG screenshot.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../chrome_test_frame.h"
#include "../model/library_rows.h"
#include "imgui_internal.h"
#include "testsupport/recording_platform.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"
#include "ui/views/frame/show_frame.h"
#include "ui/views/library/library_view.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/text_fit_model.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

using testing::RowOf;

constexpr int kWidth = 1120;
constexpr int kHeight = 760;
constexpr std::string_view kLongVersion = "12.40.7-preview.20261217+nightly.build.4711";

using LongTextsWindow = testing::ArabicFontTest<testing::AppTest>;

TEST_F(LongTextsWindow, ListAndGridWithLongLabelsInEnglishArabicAndGerman) {
  static std::vector<std::unique_ptr<model::BrandProfile>> profiles;  // kept: rows point into them
  auto profile = std::make_unique<model::BrandProfile>(testing::library_profile(6, true));
  profile->apps[0].name = "Ledger Accounting Professional Suite";
  ASSERT_TRUE(model::set_base_profile(*profile));
  profiles.push_back(std::move(profile));
  LauncherApp app = make_app();
  for (AppRow& row : app.apps) row = RowOf(*row.app).found("1.0.0");
  app.apps[0] = RowOf(*app.apps[0].app).found(std::string(kLongVersion)).at("1.0.0");
  app.apps[1] = RowOf(*app.apps[1].app).found("1.0.0").at("1.0.0");

  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  for (const char* code : {"en", "ar", "de"}) {
    set_language(*language_by_code(code));
    const std::string update = fill_placeholders(tr("Update to {v}"), {{"v", std::string(kLongVersion)}});
    for (const ViewMode view : {ViewMode::Grid, ViewMode::Table}) {
      const std::string name = std::string("long_labels_") + (view == ViewMode::Grid ? "grid_" : "list_") + code;
      SCOPED_TRACE(name);
      app.settings.view = view;
      const testing::Shot shot = stage.shoot(
          [&](Gui& gui) {
            gui.central_panel("library", [&](Ui& ui) { library_view(ui, app, palette_for(gui.dark()).text_muted); });
          },
          4);
      EXPECT_TRUE(testing::write_screenshot(shot, name + ".png"));
      const WidgetRecord* button = stage.log().find(update);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(std::string_view(button->text).ends_with(kEllipsis)) << button->text;
      for (const WidgetRecord& record : stage.log().records()) {
        if (record.id != "card-menu-button") continue;
        EXPECT_GE(record.rect.left, 0.0f) << "every card's menu is in reach";
        EXPECT_LE(record.rect.right, static_cast<float>(kWidth)) << "every card's menu is in reach";
      }
    }
  }
}

// An English interface with a Japanese query in the pane's search field: the frame step brings in
// the CJK face, and the query is drawn by it rather than as boxes.
TEST_F(LongTextsWindow, AJapaneseQueryInAnEnglishInterface) {
  if (load_cjk_fonts(*language_by_code("ja"), inter_font_data()) == nullptr) {
    GTEST_SKIP() << "needs a CJK system font (fonts-noto-cjk)";
  }
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  LauncherSetup setup;
  setup.load_cjk_face = [](const LanguageCatalog& language) {
    return load_cjk_fonts(language, inter_font_data()) != nullptr;
  };
  setup.install_fonts = [&](const LanguageCatalog* cjk) { install_fonts(stage.engine(), cjk); };
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  LauncherApp app = make_app();
  app.settings.language = "en";
  app.search_query = "\u5199\u771f\u30a8\u30c7\u30a3\u30bf\u30fc";
  const testing::Shot shot = stage.shoot([&](Gui& gui) { show_frame(app, gui, hooks, setup); }, 8);
  EXPECT_TRUE(testing::write_screenshot(shot, "cjk_query_in_english.png"));
  EXPECT_EQ(current_language().code, "en");
  ASSERT_TRUE(stage.engine().font_definitions().fonts.contains("CJK")) << "the face came in";
  const auto block = stage.engine().layout(app.search_query, stage.gui().style().font(TextStyle::Body));
  for (const ShapedGlyph& glyph : block->glyphs) EXPECT_NE(glyph.glyph, 0u) << "a box at byte " << glyph.cluster;
}

// The Arabic File menu, open over the window (opened as its title's click opens it): the entry's
// text at the right end of its bar, Ctrl+R at the left, apart.
TEST_F(LongTextsWindow, TheArabicFileMenu) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  LauncherApp app = make_app();
  app.settings.language = "ar";
  set_language(*language_by_code("ar"));
  const auto draw = [&](Gui& gui) {
    // The bar's window holds the menu's popup under the id its opener gives it.
    if (ImGuiWindow* bar = ImGui::FindWindowByName("kesmark-menu"); bar != nullptr && !gui.popup_open()) {
      ImGui::OpenPopupEx(ImHashStr("menu-File", 0, bar->ID));
    }
    testing::draw_chrome(gui, app, hooks);
  };
  const testing::Shot shot = stage.shoot(draw, 6);
  EXPECT_TRUE(testing::write_screenshot(shot, "file_menu_ar.png"));
  const WidgetRecord* entry = stage.log().find(tr("Refresh catalog"));
  const WidgetRecord* shortcut = stage.log().find("Ctrl+R");
  ASSERT_TRUE(entry != nullptr && shortcut != nullptr) << "the menu is open";
  EXPECT_GE(shortcut->rect.left, entry->rect.left) << "in the entry's bar";
  EXPECT_LE(shortcut->rect.right, entry->rect.centre().x) << "at its left end";
}

}  // namespace
}  // namespace tolvane::ui
