#pragma once
// Headless frames of the whole window's overlay layer: a central panel with one button beneath,
// then show_overlays over the application state on a recording backend.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "testsupport/recording_platform.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/widgets/buttons.h"

namespace tolvane::ui::testing {

class DialogFrameTest : public AppTest {
 protected:
  void TearDown() override {
    set_language(kLanguages[0]);
    AppTest::TearDown();
  }

  // A frame of the window: the library beneath (one button) and the overlay layer.
  void frame() {
    h->frame_gui([&](Gui& gui) {
      gui.central_panel("library", [&](Ui& ui) {
        if (text_button(ui, "Beneath", ButtonKind::Filled, 0.0f).clicked) ++beneath_clicks;
      });
      show_overlays(*app, gui, hooks, pages);
    });
  }
  // Frames until the overlay panel has found its size and place.
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // Hovers, presses and releases `at`, a frame each, and moves away.
  void click_at(Vec2 at) {
    h->click_at(at, [&] { frame(); });
    h->move_pointer({-100.0f, -100.0f});
  }
  void click(std::string_view id) { click_at(record(id).rect.centre()); }
  void press_escape() {
    h->tap_key(256);
    frame();
  }

  bool shown(std::string_view id) const { return h->log().find(id) != nullptr; }
  WidgetRecord record(std::string_view id) const { return h->record(id); }

  // The window and the state; `display` is the window's size.
  void open(Vec2 display = {800.0f, 600.0f}) {
    app.reset();
    h.reset();  // its context goes with it, and the next one becomes current
    h = std::make_unique<HeadlessFrame>(display);
    app = std::make_unique<LauncherApp>(make_app());
  }

  std::unique_ptr<HeadlessFrame> h;
  std::unique_ptr<LauncherApp> app;
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks = platform.hooks();
  DialogPages pages;
  int beneath_clicks = 0;
};

}  // namespace tolvane::ui::testing
