// The details drawer of one app on a real window, in English (dark) and in Arabic (light,
// mirrored): panel, carousel with pictures, features and the latest release, read back as pixels
// and written as PNG screenshots.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../model/app_test_fixture.h"
#include "../system_font_files.h"
#include "model/profile_lookup.h"
#include "screenshot.h"
#include "test_window.h"
#include "ui/toolkit/texture_renderer.h"
#include "ui/details/details_drawer.h"
#include "ui/details/details_drawer_model.h"
#include "ui/glyph_texture.h"
#include "ui/install_fonts.h"
#include "ui/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui::testing {
namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 1180;

std::shared_ptr<const std::string> picture_bytes(std::uint32_t rgba) {
  const std::vector<std::uint8_t> png = png_of(320, 200, rgba);
  return std::make_shared<const std::string>(png.begin(), png.end());
}

class DetailsPageWindow : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    arabic_ = noto_arabic();
    if (!arabic_) GTEST_SKIP() << "needs Noto Sans Arabic (fonts-noto-core)";
  }
  SharedRegisteredFont arabic_;
};

TEST_F(DetailsPageWindow, EnglishDarkAndArabicLight) {
  TestWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.ready()) << "no GL 3.3 window on this display";
  TextEngine engine;
  install_fonts(engine, nullptr, arabic_);
  GlyphTexture texture(opengl_texture_renderer());
  Gui gui(engine);
  gui.set_glyph_texture(texture.id());
  gui.images().set_uploader(renderer_texture_uploader(opengl_texture_renderer()));

  LauncherApp app = make_app();
  AppRow& row = *find_app_row(app.apps, "photo");
  native::Release release = release_with("v2.1.0", {"photo-2.1.0-windows-x64.msi"});
  release.assets[0].size = 48 * 1024 * 1024;
  release.published_at = 1'700'000'000;
  release.notes = "Faster layers and a new export panel.";
  row.check = native::CheckFound{release};
  row.install_state_known = true;
  row.installed = installed_at("2.0.0");
  native::ProfileDetails details = *native::find_product_details("photo");
  details.description = "Edit photos with layers, masks and non-destructive filters.\n\nEvery change can be undone.";
  details.features = {{"Layers", "Stack, group and blend without limits."}, {"Masks", "Paint what each layer shows."}};
  details.pictures = {{"canvas", "Canvas"}, {"sketch", "Sketch"}, {"export", "Export"}};
  app.pictures[{"photo", "canvas"}] = picture::Loaded{picture_bytes(0x3080C0FF)};
  app.pictures[{"photo", "sketch"}] = picture::Loaded{picture_bytes(0xC08030FF)};
  app.pictures[{"photo", "export"}] = picture::Failed{"HTTP 404"};
  app.picture_index = 1;
  app.details_app = "photo";

  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const bool dark = !arabic;
    install_visuals(gui, dark ? ThemePreference::Dark : ThemePreference::Light);
    const Palette& p = palette_for(dark);
    double now = 0.3;
    const auto frame = [&] {
      now += 1.0 / 60.0;
      gui.begin_frame(now);
      gui.central_panel("details", [&](Ui& ui) { details_drawer(ui, app, row, details, p); });
      gui.end_frame();
    };
    for (int i = 0; i < 3; ++i) {
      window.render(frame, texture, engine.glyphs().atlas());
      gui.set_glyph_texture(texture.id());
    }
    Shot shot;
    shot.rgba = window.read_rgba(shot.width, shot.height);
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(write_screenshot(shot, arabic ? "details_page_ar_light.png" : "details_page_en_dark.png"));

    const WidgetLog& log = gui.widget_log();
    const auto rect = [&](std::string_view id) {
      const WidgetRecord* record = log.find(id);
      EXPECT_NE(record, nullptr) << id;
      return record != nullptr ? record->rect : Rect{};
    };
    const Rect lead = rect("lead-picture");
    expect_pixel(shot, lead.centre() + Vec2{0, 40}, opaque(0xC08030), "the second picture leads");
    const Rect close = rect(tr("Close (Esc)"));
    const Rect title = rect(tr("App details"));
    const Rect first = rect("thumbnail-0");
    const Rect third = rect("thumbnail-2");
    if (arabic) {
      EXPECT_LT(close.right, title.left);
      EXPECT_GT(first.left, third.right);  // thumbnails run right to left
    } else {
      EXPECT_GT(close.left, title.right);
      EXPECT_LT(first.right, third.left);
    }
  }
}

}  // namespace
}  // namespace tolvane::ui::testing
