// When the system's Arabic font and font configuration are read at start: a process of its own, so
// that no other test has read them before. The window is the program's own frame over the fonts the
// program installs when its window opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../frame/headless_frame.h"
#include "imgui.h"
#include "model/brand_profile.h"
#include "testsupport/profile_state.h"
#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/install_fonts.h"
#include "ui/text/script_fonts.h"
#include "ui/views/frame/show_frame.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// The font of each glyph of the labels the last frame drew whose text holds Arabic letters, as the
// window's engine shapes that text in the body style ("missing" for a missing-glyph box); empty
// when no such label was drawn.
std::vector<std::string> arabic_label_faces(HeadlessFrame& h) {
  std::vector<std::string> faces;
  const bidi::FontId body = h.gui().style().font(TextStyle::Body);
  for (const WidgetRecord& record : h.log().records()) {
    // U+0600-U+06FF are the two-byte sequences D8 80 to DB BF.
    const bool arabic = std::any_of(record.text.begin(), record.text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte >= 0xD8 && byte <= 0xDB;
    });
    if (!arabic) continue;
    const auto block = h.engine().layout(record.text, body);
    for (const ShapedGlyph& glyph : block->glyphs) {
      faces.push_back(glyph.glyph == 0 ? "missing" : block->face_names[glyph.face]);
    }
  }
  return faces;
}

class FontLoading : public ::testing::Test {
 protected:
  FontLoading() {
    testsupport::reset_profile_state();
    EXPECT_TRUE(model::set_base_profile(model::builtin_profile()));
    set_language(kLanguages[0]);
    setup.environment = [](std::string_view) { return std::optional<std::string>(); };
    setup.system_language = []() -> const LanguageCatalog& { return kLanguages[0]; };
    setup.install_fonts = [this](const LanguageCatalog* cjk) { install_fonts(h.engine(), cjk); };
    app = new_launcher_app(std::make_unique<testsupport::RecordingBackend>(), default_settings(), setup);
    hooks = platform.hooks();
  }
  ~FontLoading() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }

  // The window opens: the program installs its fonts, then draws its frames.
  void open_window() { install_fonts(h.engine(), app.font_language); }
  void frame() {
    h.frame_gui([&](Gui& gui) { show_frame(app, gui, hooks, setup); });
  }

  HeadlessFrame h{{1200.0f, 800.0f}};
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks;
  LauncherSetup setup;
  LauncherApp app;
};

TEST_F(FontLoading, AnEnglishStartReadsNoArabicFontUntilArabicTextIsDrawn) {
  if (load_arabic_font() == nullptr) GTEST_SKIP() << "needs an Arabic system font (fonts-noto-core)";
  const int searches = arabic_font_searches();  // the probe above
  const int lookups = system_font_lookups();

  open_window();
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_NE(h.log().find("window-control-3"), nullptr) << "the window is drawn";
  EXPECT_EQ(arabic_font_searches(), searches) << "the English window needs no Arabic face";
  EXPECT_EQ(system_font_lookups(), lookups) << "nor the font configuration";
  EXPECT_TRUE(arabic_label_faces(h).empty()) << "no Arabic label in the English window";

  // The user picks Arabic: the interface's texts are drawn by the Arabic face at once.
  app.settings.language = "ar";
  frame();
  frame();
  EXPECT_EQ(arabic_font_searches(), searches + 1) << "read once, when the first Arabic text is shaped";
  const std::vector<std::string> faces = arabic_label_faces(h);
  ASSERT_FALSE(faces.empty()) << "the Arabic window draws Arabic labels";
  EXPECT_GT(std::count(faces.begin(), faces.end(), "Arabic"), 0);
  EXPECT_EQ(std::count(faces.begin(), faces.end(), "missing"), 0) << "no missing-glyph boxes";
  frame();
  EXPECT_EQ(arabic_font_searches(), searches + 1) << "and not again";
}

TEST_F(FontLoading, AnArabicStartDrawsArabicInItsFirstDrawnFrame) {
  if (load_arabic_font() == nullptr) GTEST_SKIP() << "needs an Arabic system font (fonts-noto-core)";
  app.settings.language = "ar";
  open_window();
  frame();  // applies the visuals and the language
  frame();  // the first frame that draws the window
  ASSERT_NE(h.log().find("window-control-3"), nullptr);
  const std::vector<std::string> faces = arabic_label_faces(h);
  ASSERT_FALSE(faces.empty());
  EXPECT_GT(std::count(faces.begin(), faces.end(), "Arabic"), 0);
  EXPECT_EQ(std::count(faces.begin(), faces.end(), "missing"), 0);
}

// Typing across the first character that needs a face the window has not loaded (a CJK face, the
// Arabic one, the symbol fallback) keeps the search field's keyboard and every character, in each
// interface language: the frame after a face is loaded draws the whole window.
TEST_F(FontLoading, TypingAcrossAFontLoadKeepsEveryCharacter) {
  setup.load_cjk_face = [](const LanguageCatalog& language) {
    return load_cjk_fonts(language, inter_font_data()) != nullptr;
  };
  if (!setup.load_cjk_face(*language_by_code("zh-CN"))) GTEST_SKIP() << "needs a CJK system font (fonts-noto-cjk)";
  for (const char* language : {"en", "ar", "de"}) {
    SCOPED_TRACE(language);
    app = new_launcher_app(std::make_unique<testsupport::RecordingBackend>(), default_settings(), setup);
    app.settings.language = language;
    open_window();
    for (int i = 0; i < 3; ++i) frame();
    const WidgetRecord* field = h.log().find("kesmark-pane-search");
    ASSERT_NE(field, nullptr);
    h.click_at(field->rect.centre(), [&] { frame(); });
    for (const char* typed : {"a", "\u4e2d", "\u6587b", "\u0628", "c", "\u2726", "d"}) {
      ImGui::GetIO().AddInputCharactersUTF8(typed);
      frame();
    }
    frame();
    EXPECT_EQ(app.search_query, "a\u4e2d\u6587b\u0628c\u2726d");
    EXPECT_EQ(h.record("kesmark-pane-search").tone, "focused") << "the field keeps the keyboard";
    // Out of the field, for the next language's window.
    h.tap_key(ImGui::GetKeyIndex(ImGuiKey_Escape));
    frame();
    frame();
  }
}

}  // namespace
}  // namespace tolvane::ui
