// Every dialog on a real window, in English and in Arabic, over a dimmed library: read back as
// pixels, checked against the palette and written as PNG screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../hostile_notes.h"
#include "../model/app_test_fixture.h"
#include "testsupport/recording_platform.h"
#include "ui/app/app_texts.h"
#include "ui/kes_about/about.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/views/settings_page.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 560;

model::Notice sample_alert() {
  model::Notice notice;
  notice.id = "maintenance";
  notice.title = "Download service maintenance";
  notice.body = "Downloads may be slow on Saturday between 08:00 and 10:00 UTC while the servers move.";
  notice.link = "https://example.test/status";
  return notice;
}

model::Release sample_release() {
  model::Release release = testing::release_with("v2.1.0");
  release.name = "Photo 2.1";
  release.notes =
      "Faster brushes and a new export dialog.\nLayers can be grouped.\nFixes a crash when opening large files.";
  release.html_url = "https://example.test/photo/releases/v2.1.0";
  release.published_at = 1'700'000'000;
  return release;
}

using DialogWindow = testing::ArabicFontTest<testing::AppTest>;

TEST_F(DialogWindow, EveryDialogInEnglishAndArabic) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  {
    Gui& gui = stage.gui();
    testsupport::RecordingPlatform platform;
    const PlatformHooks hooks = platform.hooks();
    // The pages the program itself puts in its dialogs.
    const DialogPages pages{about_dialog, settings_general, settings_sections};

    struct Case {
      std::string name;
      std::function<void(LauncherApp&)> open;
      bool feed_mode = false;
      bool light = false;
    };
    const std::vector<Case> cases = {
        {"feed_alert", [](LauncherApp& app) { app.feed_alerts = {sample_alert()}; }},
        {"release_notes_catalog",
         [](LauncherApp& app) {
           find_app_row(app.apps, "photo")->check = native::CheckFound{sample_release()};
           app.dialog = dialog::ReleaseNotes{"photo"};
         }},
        {"launcher_update",
         [](LauncherApp& app) {
           model::Release release = testing::release_with("v0.5.0");
           release.html_url = "https://example.test/tolvane/v0.5.0";
           app.self_update_supported = true;
           app.dialog = dialog::LauncherUpdate{release};
         }},
        {"settings_catalog", [](LauncherApp& app) { app.dialog = dialog::Settings{}; }},
        {"uninstall", [](LauncherApp& app) { app.dialog = dialog::Uninstall{"photo"}; }},
        {"uninstall_light", [](LauncherApp& app) { app.dialog = dialog::Uninstall{"photo"}; }, false, true},
        {"release_notes_github",
         [](LauncherApp& app) {
           find_app_row(app.apps, "photo")->check = native::CheckFound{sample_release()};
           app.dialog = dialog::ReleaseNotes{"photo"};
         },
         true},
        {"settings_other", [](LauncherApp& app) { app.dialog = dialog::Settings{}; }, true},
    };
    bool feed_mode = false;
    for (const Case& c : cases) {
      // The catalog cases come first: the base profile is set once per run.
      if (c.feed_mode && !std::exchange(feed_mode, true)) use_feed_mode();
      stage.theme(!c.light);
      const Palette& palette = palette_for(!c.light);
      for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(c.name + " " + language);
        set_language(*language_by_code(language));
        LauncherApp app = make_app();
        c.open(app);
        // The overlay panel takes a frame to find its size; the glyph cache fills in the first ones.
        const testing::Shot shot = stage.shoot(
            [&](Gui& g) {
              g.central_panel("library", [](Ui& ui) {
                for (int i = 0; i < 12; ++i) text_button(ui, "Library row", ButtonKind::Outlined, 300.0f);
              });
              show_overlays(app, g, hooks, pages);
            },
            4);
        EXPECT_TRUE(testing::write_screenshot(shot, "dialog_" + c.name + "_" + language + ".png"));

        // The library's background shows dimmed by the backdrop in the window's corner; the centre
        // is the panel's own fill.
        const auto corner = shot.at(kWidth - 3, kHeight - 3);
        const float keep = 1.0f - 100.0f / 255.0f;
        EXPECT_NEAR(corner[0], red(palette.background) * keep, 3);
        EXPECT_NEAR(corner[2], blue(palette.background) * keep, 3);
        const WidgetLog& log = gui.widget_log();
        const WidgetRecord* first_button = nullptr;
        for (const WidgetRecord& r : log.records()) {
          // The settings pages scroll: their lower buttons lie past the window's bottom.
          if (r.role == WidgetRole::Button && r.id != "Library row" && r.rect.bottom < static_cast<float>(kHeight)) {
            first_button = &r;
            break;
          }
        }
        ASSERT_NE(first_button, nullptr);
        EXPECT_GT(first_button->rect.top, 0.0f);
        EXPECT_LT(first_button->rect.bottom, static_cast<float>(kHeight));
        // Just before the first button lies the panel's own fill (a gap or the margin), undimmed.
        const auto fill = shot.at(first_button->rect.left - 3.0f, first_button->rect.centre().y);
        EXPECT_NEAR(fill[0], red(palette.background), 2);
        EXPECT_NEAR(fill[2], blue(palette.background), 2);
      }
    }
  }
}

// The notes dialog over the library with each flood of combining marks as the release's notes:
// the body shows the text's start (its pixels differ from the panel's fill) and the Close button
// stays in the window.
TEST_F(DialogWindow, TheNotesDialogShowsFloodsOfCombiningMarks) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  Gui& gui = stage.gui();
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  const Palette& palette = palette_for(true);
  stage.theme(true);
  int shot_number = 0;
  for (const testing::HostileNotes& hostile : testing::hostile_notes()) {
    if (!testing::combining_flood(hostile)) continue;
    SCOPED_TRACE(hostile.name);
    LauncherApp app = make_app();
    model::Release release = sample_release();
    release.notes = hostile.notes;
    find_app_row(app.apps, "photo")->check = native::CheckFound{release};
    app.dialog = dialog::ReleaseNotes{"photo"};
    const testing::Shot shot = stage.shoot(
        [&](Gui& g) {
          g.central_panel("library", [](Ui& ui) {
            for (int i = 0; i < 12; ++i) text_button(ui, "Library row", ButtonKind::Outlined, 300.0f);
          });
          show_overlays(app, g, hooks);
        },
        4);
    EXPECT_TRUE(
        testing::write_screenshot(shot, "dialog_release_notes_marks_" + std::to_string(++shot_number) + ".png"));
    const WidgetLog& log = gui.widget_log();
    const WidgetRecord* notes = log.find(localized_release_notes(hostile.notes));
    ASSERT_NE(notes, nullptr);
    const WidgetRecord* close = log.find("Close");
    ASSERT_NE(close, nullptr);
    EXPECT_LT(close->rect.bottom, static_cast<float>(kHeight));
    // The notes' first line, within the window and above the Close button.
    const float top = std::max(notes->rect.top, 0.0f);
    const float bottom = std::min({notes->rect.bottom, top + 20.0f, close->rect.top});
    const float right = std::min(notes->rect.right, static_cast<float>(kWidth));
    int inked = 0;
    for (float y = top; y < bottom; y += 1.0f) {
      for (float x = std::max(notes->rect.left, 0.0f); x < right; x += 1.0f) {
        const auto pixel = shot.at(x, y);
        if (std::abs(pixel[0] - red(palette.background)) + std::abs(pixel[1] - green(palette.background)) +
                std::abs(pixel[2] - blue(palette.background)) >
            60) {
          ++inked;
        }
      }
    }
    EXPECT_GT(inked, 10) << "the body shows the notes";
  }
}

}  // namespace
}  // namespace tolvane::ui
