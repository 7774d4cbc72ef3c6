#pragma once
// What every window test sets up: a real window of a given size with the text engine (the
// embedded fonts and Noto Sans Arabic), the glyph texture and a Gui that uploads pictures, frames
// drawn into it until the picture settles, and the last frame's pixels and widget log read back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

#include "../system_font_files.h"
#include "screenshot.h"
#include "test_window.h"
#include "ui/graphics/texture_renderer.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/install_fonts.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/image_cache.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui::testing {

// A fixture base for window tests: skips the test where Noto Sans Arabic is missing and puts the
// language back to English afterwards.
template <typename Base = ::testing::Test>
class ArabicFontTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    arabic_ = noto_arabic();
    if (!arabic_) GTEST_SKIP() << "needs Noto Sans Arabic (fonts-noto-core)";
  }
  void TearDown() override {
    set_language(kLanguages[0]);
    Base::TearDown();
  }

  SharedRegisteredFont arabic_;
};

// A window with a Gui drawing into it. The Gui and the glyph texture exist only when the window is
// ready, and go before the window, while its GL context is still current.
class WindowStage {
 public:
  WindowStage(int width, int height, SharedRegisteredFont arabic) : window_(width, height) {
    if (!window_.ready()) return;
    install_fonts(engine_, nullptr, std::move(arabic));
    texture_ = std::make_unique<GlyphTexture>(opengl_texture_renderer());
    gui_ = std::make_unique<Gui>(engine_);
    gui_->set_glyph_texture(texture_->id());
    gui_->images().set_uploader(renderer_texture_uploader(opengl_texture_renderer()));
    install_visuals(*gui_, ThemePreference::Dark);
  }
  ~WindowStage() {
    gui_.reset();
    texture_.reset();
  }
  WindowStage(const WindowStage&) = delete;
  WindowStage& operator=(const WindowStage&) = delete;

  bool ready() const { return gui_ != nullptr; }
  Gui& gui() { return *gui_; }
  TextEngine& engine() { return engine_; }
  void theme(bool dark) { install_visuals(*gui_, dark ? ThemePreference::Dark : ThemePreference::Light); }

  // One frame at input time `now`: `draw` runs between the Gui's begin_frame and end_frame.
  void frame(double now, const std::function<void(Gui&)>& draw) {
    window_.render(
        [&] {
          gui_->begin_frame(now);
          draw(*gui_);
          gui_->end_frame();
        },
        *texture_, engine_.glyphs().atlas());
    // The glyph texture may have been made anew for a grown atlas.
    gui_->set_glyph_texture(texture_->id());
  }

  // `count` frames 1/60 s apart after `start` (the first ones measure and fill the glyph cache,
  // the last draws as every later frame does), then the last frame's pixels.
  Shot shoot(const std::function<void(Gui&)>& draw, int count = 3, double start = 0.0) {
    double now = start;
    for (int i = 0; i < count; ++i) {
      now += 1.0 / 60.0;
      frame(now, draw);
    }
    return pixels();
  }

  // The last frame's pixels.
  Shot pixels() {
    Shot shot;
    shot.rgba = window_.read_rgba(shot.width, shot.height);
    return shot;
  }

  const WidgetLog& log() const { return gui_->widget_log(); }
  // The rectangle of widget `id` in the last frame; a failure (and an empty rectangle) without it.
  Rect rect(std::string_view id) const {
    const WidgetRecord* record = log().find(id);
    EXPECT_NE(record, nullptr) << id;
    return record != nullptr ? record->rect : Rect{};
  }

 private:
  TestWindow window_;
  TextEngine engine_;
  std::unique_ptr<GlyphTexture> texture_;
  std::unique_ptr<Gui> gui_;
};

}  // namespace tolvane::ui::testing
