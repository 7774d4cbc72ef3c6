// The chrome on a real window: header, unsigned-channel banner, menu bar, toolbar, navigation
// pane, status bar and toasts around an empty library, in English and in Arabic (mirrored), and
// the full header of the release-feed profile; written as PNG screenshots and checked at a few
// pixels against the palette.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../chrome_test_frame.h"
#include "../model/app_test_fixture.h"
#include "../system_font_files.h"
#include "../test_pictures.h"
#include "test_window.h"
#include "testsupport/recording_platform.h"
#include "ui/toolkit/texture_renderer.h"
#include "ui/app/seen_key.h"
#include "ui/glyph_texture.h"
#include "ui/install_fonts.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/image_decode.h"
#include "ui/kes_navigation/navigation_view.h"
#include "ui/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/views/header/header_view.h"
#include "ui/views/menu_bar/menu_bar_view.h"
#include "ui/views/status_bar/status_bar_view.h"
#include "ui/views/toasts/toasts_view.h"
#include "ui/views/toolbar/toolbar_view.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

constexpr int kWidth = 1120;
constexpr int kHeight = 760;

std::filesystem::path screenshot_dir() {
  if (const char* dir = std::getenv("TOLVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return TOLVANE_DEFAULT_SCREENSHOT_DIR;
}

struct Shot {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  std::array<int, 3> at(Vec2 p) const {
    const std::size_t i = (static_cast<std::size_t>(std::floor(p.y)) * width + static_cast<std::size_t>(std::floor(p.x))) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

void expect_pixel(const Shot& shot, Vec2 at, Colour colour, const std::string& what) {
  const auto got = shot.at(at);
  const std::array<int, 3> want{red(colour), green(colour), blue(colour)};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 3) << what << " at (" << at.x << ", " << at.y << ") channel " << c;
}

class ChromeWindow : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    arabic_ = testing::noto_arabic();
    if (!arabic_) GTEST_SKIP() << "needs Noto Sans Arabic (fonts-noto-core)";
  }

  // Draws the chrome a few frames (panels measure themselves, the glyph cache fills) and keeps
  // the last frame's pixels as `name`.
  Shot shoot(LauncherApp& app, const std::string& name, bool dark) {
    testing::TestWindow window(kWidth, kHeight);
    EXPECT_TRUE(window.ready()) << "no GL 3.3 window on this display";
    if (!window.ready()) return {};
    TextEngine engine;
    install_fonts(engine, nullptr, arabic_);
    GlyphTexture texture(opengl_texture_renderer());
    Shot shot;
    {
      Gui gui(engine);
      gui.set_glyph_texture(texture.id());
      gui.images().set_uploader(renderer_texture_uploader(opengl_texture_renderer()));
      install_visuals(gui, dark ? ThemePreference::Dark : ThemePreference::Light);
      double now = 0.0;
      const auto frame = [&] {
        now += 1.0 / 60.0;
        gui.begin_frame(now);
        if (app.toasts.empty()) {
          push_toast(app.toasts, now, "Quill 2.0.0 installed", false);
          push_toast(app.toasts, now, "Download failed", true);
        }
        testing::draw_chrome(gui, app, hooks_);
        gui.end_frame();
        log_ = gui.widget_log();
      };
      for (int i = 0; i < 4; ++i) {
        window.render(frame, texture, engine.glyphs().atlas());
        gui.set_glyph_texture(texture.id());
      }
      shot.rgba = window.read_rgba(shot.width, shot.height);
    }
    std::filesystem::create_directories(screenshot_dir());
    const std::filesystem::path file = screenshot_dir() / name;
    EXPECT_NE(stbi_write_png(file.string().c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4), 0) << file;
    return shot;
  }

  Rect rect(std::string_view id) const {
    const WidgetRecord* record = log_.find(id);
    EXPECT_NE(record, nullptr) << id;
    return record != nullptr ? record->rect : Rect{};
  }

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

  ui::SharedRegisteredFont arabic_;
  testsupport::RecordingPlatform platform_;
  PlatformHooks hooks_ = platform_.hooks();
  WidgetLog log_;
};

TEST_F(ChromeWindow, EnglishLeftToRight) {
  LauncherApp app = catalog_app();
  const Shot shot = shoot(app, "chrome_en.png", true);
  if (shot.rgba.empty()) return;
  const Palette& p = kDarkPalette;
  expect_pixel(shot, {kWidth / 2.0f, 4.0f}, p.background, "header");
  expect_pixel(shot, {kWidth - 4.0f, 50.0f}, opaque(0x960000), "test-channel banner");
  expect_pixel(shot, {kWidth / 2.0f, kHeight - 2.0f}, p.background, "status bar");
  const Rect pane_row = rect("all");
  EXPECT_LT(pane_row.right, kWidth / 2.0f) << "the pane is on the left";
  EXPECT_LT(rect("File").left, rect("Help").left);
  EXPECT_LT(rect("Refresh").left, rect("Settings").left);
  const Rect toast = rect("toast-1");
  EXPECT_EQ(toast.right, kWidth - 20.0f);
  expect_pixel(shot, {toast.left + 14.0f + 3.0f, toast.centre().y}, p.danger, "error toast square");
}

TEST_F(ChromeWindow, ArabicMirrored) {
  LauncherApp app = catalog_app();
  app.settings.language = "ar";
  set_language(*language_by_code("ar"));
  const Shot shot = shoot(app, "chrome_ar.png", true);
  set_language(kLanguages[0]);
  if (shot.rgba.empty()) return;
  EXPECT_GT(rect("all").left, kWidth / 2.0f) << "the pane is on the right";
  const LanguageCatalog& ar = *language_by_code("ar");
  EXPECT_GT(rect(tr_in(ar, "File").value_or("File")).left, rect(tr_in(ar, "Help").value_or("Help")).left)
      << "the menu bar runs from the right edge";
  const Rect toast = rect("toast-1");
  expect_pixel(shot, {toast.right - 14.0f - 3.0f, toast.centre().y}, kDarkPalette.danger, "square at the right");
}

TEST_F(ChromeWindow, FullHeaderOfTheReleaseFeedProfile) {
  use_feed_mode();
  Settings settings = default_settings();
  LauncherApp app = make_app(settings);
  const Shot shot = shoot(app, "chrome_full_header_light.png", false);
  if (shot.rgba.empty()) return;
  const Rect logo = rect("header-logo");
  EXPECT_EQ(logo.size(), (Vec2{54.0f, 48.0f}));
  EXPECT_LT(rect("Grid").right, rect("Table").left) << "Grid stands left of Table";
  EXPECT_LT(rect("Table").right, rect("Check for updates").left);
  if (!svg_supported()) return;  // this build draws no SVG pictures
  const auto ink = shot.at(logo.centre());
  const Colour background = kLightPalette.background;
  EXPECT_GT(std::abs(ink[0] - red(background)) + std::abs(ink[1] - green(background)) + std::abs(ink[2] - blue(background)), 60)
      << "the built-in logo is drawn";
}

}  // namespace
}  // namespace tolvane::ui
