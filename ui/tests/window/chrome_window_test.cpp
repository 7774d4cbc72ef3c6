// The chrome on a real window: header, unsigned-channel banner, menu bar, toolbar, navigation
// pane, status bar and toasts around an empty library, in English and in Arabic (mirrored), and
// the full header of the release-feed profile; written as PNG screenshots and checked at a few
// pixels against the palette.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "../chrome_test_frame.h"
#include "../model/app_test_fixture.h"
#include "bidi/bidi_field.h"
#include "testsupport/recording_platform.h"
#include "ui/app/seen_key.h"
#include "ui/kes_navigation/navigation_view.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/image_decode.h"
#include "ui/views/header/header_view.h"
#include "ui/views/menu_bar/menu_bar_view.h"
#include "ui/views/status_bar/status_bar_view.h"
#include "ui/views/toasts/toasts_view.h"
#include "ui/views/toolbar/toolbar_view.h"
#include "ui/widgets/palette.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

// Draws the launcher's chrome in a real window and checks it in two ways: by the rectangles that
// widgets leave in the widget log, and by the colours of single pixels. The fixture builds an app
// state, draws several frames, then keeps the last frame's pixels and log for the checks. Widgets
// are found by id, which for many of them is the translated label, so the language in force while
// drawing decides which ids exist. That language is global and outlives a test, so the tests that
// change it set it back.
constexpr int kWidth = 1120;
constexpr int kHeight = 760;

using testing::expect_pixel;
using testing::Shot;

// The chrome's pixels may differ from the palette by 3 in a channel.
constexpr int kPixelTolerance = 3;

// Holds what has to outlive the window: shoot opens a stage, draws, and closes it on return, while
// rect still answers from the copied log_. Call shoot before rect, or the log is empty.
class ChromeWindow : public testing::ArabicFontTest<testing::AppTest> {
 protected:
  // Draws the chrome a few frames (panels measure themselves, the glyph cache fills) and keeps
  // the last frame's pixels as `name`.
  Shot shoot(LauncherApp& app, const std::string& name, bool dark) {
    testing::WindowStage stage(kWidth, kHeight, arabic_);
    EXPECT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
    // ASSERT macros need a function that returns void, so this one records the failure and returns
    // an empty Shot. Callers test rgba for empty and stop before they read pixels.
    if (!stage.ready()) return {};
    stage.theme(dark);
    double now = 0.0;
    for (int i = 0; i < 4; ++i) {
      now += 1.0 / 60.0;
      stage.frame(now, [&](Gui& gui) {
        // The toasts are pushed in the first frame only, stamped with that frame's time. Their
        // order matters: the tests find the error toast at index 1.
        if (app.toasts.empty()) {
          push_toast(app.toasts, now, "Quill 2.0.0 installed", false);
          push_toast(app.toasts, now, "Download failed", true);
        }
        testing::draw_chrome(gui, app, hooks_);
      });
    }
    // The log belongs to the stage, which is destroyed at the end of this function, so it is
    // copied here.
    log_ = stage.log();
    const Shot shot = stage.pixels();
    EXPECT_TRUE(testing::write_screenshot(shot, name)) << name;
    return shot;
  }

  // A missing widget fails the test but gives an empty rectangle, so the remaining checks still
  // run without reading through null.
  Rect rect(std::string_view id) const {
    const WidgetRecord* record = log_.find(id);
    EXPECT_NE(record, nullptr) << id;
    return record != nullptr ? record->rect : Rect{};
  }

  // Builds a state with much to show: the unsigned-channel flag is set, the last check was 600 s
  // (10 minutes) ago, a GitHub limit ends in 1500 s (25 minutes), and the first app is not yet
  // seen. The times are offsets from the backend's clock, so they keep their distance from it
  // whenever the test runs.
  LauncherApp catalog_app() {
    Settings settings = default_settings();
    settings.kesmark.automatic_checks = AutoCheck::Off;
    LauncherApp app = make_app(settings);
    app.unsigned_test_channel = true;
    app.settings.last_check = backend->unix_now() - 600;
    app.github_limit_until = backend->unix_now() + 1500;
    app.settings.kesmark.seen_apps.erase(seen_key(app.apps[0].id()));
    return app;
  }

  testsupport::RecordingPlatform platform_;
  // Built from platform_, so it must stay declared after it: members are initialised in the order
  // of declaration.
  PlatformHooks hooks_ = platform_.hooks();
  WidgetLog log_;
};

TEST_F(ChromeWindow, EnglishLeftToRight) {
  LauncherApp app = catalog_app();
  const Shot shot = shoot(app, "chrome_en.png", true);
  if (shot.rgba.empty()) return;
  const Palette& p = kDarkPalette;
  expect_pixel(shot, {kWidth / 2.0f, 4.0f}, p.background, "header", kPixelTolerance);
  expect_pixel(shot, {kWidth - 4.0f, 50.0f}, opaque(0x960000), "test-channel banner", kPixelTolerance);
  expect_pixel(shot, {kWidth / 2.0f, kHeight - 2.0f}, p.background, "status bar", kPixelTolerance);
  const Rect pane_row = rect("all");
  EXPECT_LT(pane_row.right, kWidth / 2.0f) << "the pane is on the left";
  EXPECT_LT(rect("File").left, rect("Help").left);
  EXPECT_LT(rect("Refresh").left, rect("Settings").left);
  const Rect toast = rect("toast-" + std::to_string(app.toasts.at(1).id));
  // The toast ends 20 pixels short of the window's right edge, at 1100 of 1120.
  EXPECT_EQ(toast.right, kWidth - 20.0f);
  expect_pixel(shot, {toast.left + 14.0f + 3.0f, toast.centre().y}, p.danger, "error toast square", kPixelTolerance);
}

TEST_F(ChromeWindow, ArabicMirrored) {
  LauncherApp app = catalog_app();
  app.settings.language = "ar";
  set_language(*language_by_code("ar"));
  const Shot shot = shoot(app, "chrome_ar.png", true);
  // Set back right after drawing, ahead of the early return, so that no path leaves Arabic on for
  // the next test. From here on tr would give English, which is why the ids below are looked up
  // with tr_in in the Arabic catalog.
  set_language(kLanguages[0]);
  if (shot.rgba.empty()) return;
  EXPECT_GT(rect("all").left, kWidth / 2.0f) << "the pane is on the right";
  const LanguageCatalog& ar = *language_by_code("ar");
  EXPECT_GT(rect(tr_in(ar, "File").value_or("File")).left, rect(tr_in(ar, "Help").value_or("Help")).left)
      << "the menu bar runs from the right edge";
  const Rect toast = rect("toast-" + std::to_string(app.toasts.at(1).id));
  // The same 17 pixels as in the English test, counted from the toast's right edge instead of its
  // left.
  expect_pixel(shot, {toast.right - 14.0f - 3.0f, toast.centre().y}, kDarkPalette.danger, "square at the right",
               kPixelTolerance);
}

// A query typed in the pane's search field and the pane's rows with their symbols, in four
// scripts: every character is drawn by a face that has it (no "?" and no empty box), and the
// field's text shows ink where its layout puts it.
TEST_F(ChromeWindow, TypedQueriesAndThePaneInPolishRussianArabicAndJapanese) {
  struct Case {
    const char* code;
    const char* query;
  };
  for (const Case& c : {Case{"pl", "łódź żółw"}, Case{"ru", "жёлтый редактор"}, Case{"ar", "محرر الصور 40%"},
                        Case{"ja", "写真エディター"}}) {
    SCOPED_TRACE(c.code);
    const LanguageCatalog& language = *language_by_code(c.code);
    LauncherApp app = catalog_app();
    app.settings.language = c.code;
    app.search_query = c.query;
    set_language(language);
    testing::WindowStage stage(kWidth, kHeight, arabic_);
    ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
    const bool japanese = language.cjk_fonts != CjkFontNeed::None;
    // The CJK faces are installed before the first frame is drawn, and only for a language that
    // asks for them.
    if (japanese) install_fonts(stage.engine(), &language);
    const Shot shot = stage.shoot([&](Gui& gui) { testing::draw_chrome(gui, app, hooks_); }, 4);
    EXPECT_TRUE(testing::write_screenshot(shot, std::string("chrome_query_") + c.code + ".png"));
    const WidgetRecord* field = stage.log().find("kesmark-pane-search");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text, c.query);
    const bidi::FontId body = stage.gui().style().font(TextStyle::Body);
    std::string symbols = "\u25a6\u2726\u25cc\u2699\u27f3";
    for (const std::string& text : {std::string(c.query), symbols, std::string(tr("All apps"))}) {
      // A machine may have no CJK face. The glyph check is then left out for Japanese, since the
      // missing glyphs would say nothing about the toolkit.
      if (japanese && !stage.engine().font_definitions().fonts.contains("CJK")) break;
      const auto block = stage.engine().layout(text, body);
      for (const ShapedGlyph& glyph : block->glyphs) {
        // Glyph 0 is the font's "missing character" box, so any other number means that the face
        // has the character. The cluster gives the byte in the text where it starts.
        EXPECT_NE(glyph.glyph, 0u) << text << " at byte " << glyph.cluster << " has no glyph";
      }
    }
    // Ink across the query as the field lays it out.
    const bool rtl = std::string_view(c.code) == "ar";
    const bidi::BidiFieldLayout line = bidi::layout_bidi_field(stage.engine(), c.query, rtl, body);
    const float margin = stage.gui().style().spacing.button_padding.x + 4.0f;
    // Left-to-right text starts one margin in from the field's left edge. Right-to-left text ends
    // one margin before the right edge, so its left end is found by taking off the line's width as
    // well.
    const float left = rtl ? field->rect.right - margin - line.width : field->rect.left + margin;
    const auto background = shot.at({field->rect.left + 4.0f, field->rect.centre().y});
    int inked_columns = 0;
    for (float x = left; x < left + line.width; x += 1.0f) {
      bool ink = false;
      // Three pixels are left out at the top and bottom to keep the field's edge from counting as
      // ink. The scan of a column stops at its first inked pixel.
      for (float y = field->rect.top + 3.0f; y < field->rect.bottom - 3.0f && !ink; y += 1.0f) {
        const auto pixel = shot.at({x, y});
        // The differences of the three channels are added up: 50 + 50 + 30 = 130 counts as ink, 40
        // + 40 + 40 = 120 does not.
        ink = std::abs(pixel[0] - background[0]) + std::abs(pixel[1] - background[1]) +
                  std::abs(pixel[2] - background[2]) >
              120;
      }
      inked_columns += ink ? 1 : 0;
    }
    EXPECT_GT(inked_columns, static_cast<int>(line.width / 3)) << "the typed text is drawn over its width";
  }
  set_language(kLanguages[0]);
}

TEST_F(ChromeWindow, FullHeaderOfTheReleaseFeedProfile) {
  // Switches the profile first, so that the settings and the app below are made under the feed
  // profile.
  use_feed_mode();
  Settings settings = default_settings();
  LauncherApp app = make_app(settings);
  const Shot shot = shoot(app, "chrome_full_header_light.png", false);
  if (shot.rgba.empty()) return;
  const Rect logo = rect("header-logo");
  EXPECT_EQ(logo.size(), (Vec2{54.0f, 48.0f}));
  EXPECT_LT(rect("Grid").right, rect("Table").left) << "Grid stands left of Table";
  EXPECT_LT(rect("Table").right, rect("Check for updates").left);
  const auto ink = shot.at(logo.centre());
  const Colour background = kLightPalette.background;
  // Adds up the channel differences at the logo's centre. A logo that was laid out but not painted
  // would leave the plain background there, with a sum near 0.
  EXPECT_GT(
      std::abs(ink[0] - red(background)) + std::abs(ink[1] - green(background)) + std::abs(ink[2] - blue(background)),
      60)
      << "the built-in logo is drawn";
}

}  // namespace
}  // namespace tolvane::ui
