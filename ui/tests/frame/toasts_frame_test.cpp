// Toasts with long paths in headless frames, in English and in Arabic: every glyph the layer
// paints lies inside the toast it belongs to, however long the word, and in whichever direction
// the text around it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "painted_glyphs.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/toasts/toasts_model.h"
#include "ui/views/toasts/toasts_view.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

class ToastsFrame : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app = make_app();
  }
  void TearDown() override { set_language(kLanguages[0]); }

  HeadlessFrame h{{1120.0f, 760.0f}};
  LauncherApp app;
};

TEST_F(ToastsFrame, LongPathsWrapInsideTheToastInBothDirections) {
  const std::string path =
      "/home/someone/.config/Roaming-folder-of-a-profile-whose-name-runs-on-without-a-break/com.kesmark.tolvane/"
      "data/storage.txt.bad";
  const std::string windows_path =
      "C:\\Users\\Someone\\AppData\\Roaming\\Roaming-folder-of-a-profile-whose-name-runs-on-without-a-break\\"
      "com.kesmark.tolvane\\data\\storage.0123456789abcdef0.tmp";
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    app.toasts.clear();
    push_catalog_toast(app.toasts, h.now(),
                       "Some settings could not be read, so they are back at their defaults. A copy of the settings "
                       "file is kept as {path}.",
                       true, {{"path", path}});
    // A phrase of the other direction around a path, as a system's error gives it.
    push_catalog_toast(app.toasts, h.now(), "The settings couldn't be saved, so Tolvane will try again ({reason}).",
                       true,
                       {{"reason", "couldn't write " + windows_path + " (There is not enough space on the disk.)"}});
    for (int i = 0; i < 3; ++i) h.frame_gui([&](Gui& gui) { toasts_layer(gui, app); });

    std::vector<Rect> toasts;
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string id = "toast-" + std::to_string(app.toasts.at(i).id);
      const WidgetRecord* record = h.log().find(id);
      ASSERT_NE(record, nullptr) << id;
      toasts.push_back(record->rect);
      EXPECT_NE(record->text.find(i == 0 ? path : windows_path), std::string::npos)
          << "the widget says the text whole: " << record->text;
      // Several lines: the paths went on over more than one.
      EXPECT_GT(record->rect.height(), 100.0f) << id;
    }
    const std::vector<testing::PaintedImage> glyphs = testing::painted_images_in({0, 0, 1120, 760});
    EXPECT_GT(glyphs.size(), path.size() + windows_path.size());
    for (const testing::PaintedImage& glyph : glyphs) {
      bool inside = false;
      for (const Rect& toast : toasts) {
        inside = inside || (glyph.rect.left >= toast.left + 10.0f && glyph.rect.right <= toast.right - 10.0f &&
                            glyph.rect.top >= toast.top && glyph.rect.bottom <= toast.bottom);
      }
      EXPECT_TRUE(inside) << "a glyph at " << glyph.rect.left << ", " << glyph.rect.top << " - " << glyph.rect.right
                          << ", " << glyph.rect.bottom << " outside the toasts";
      if (!inside) break;
    }
  }
}

// The notice of new apps lists their Latin names inside an Arabic sentence: the list wraps at
// the spaces between and inside the names, as the English one does, and nothing leaves the toast.
TEST_F(ToastsFrame, NewAppsInAnArabicSentenceWrapInsideTheToast) {
  const std::string names =
      "Vellum Notes, Vellum Sketch Studio, Vellum Ledger, Vellum Mail, Vellum Photo Lab, Vellum Draw, Vellum "
      "Sheets, Vellum Terminal";
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    app.toasts.clear();
    push_catalog_toast(app.toasts, h.now(), "{count} new apps: {apps}", false, {{"count", "8"}, {"apps", names}});
    for (int i = 0; i < 3; ++i) h.frame_gui([&](Gui& gui) { toasts_layer(gui, app); });
    const WidgetRecord* record = h.log().find("toast-" + std::to_string(app.toasts.at(0).id));
    ASSERT_NE(record, nullptr);
    const Rect toast = record->rect;
    EXPECT_GT(toast.height(), 60.0f) << "the names go on over several lines";
    std::size_t glyphs = 0;
    for (const testing::PaintedImage& glyph : testing::painted_images_in({0, 0, 1120, 760})) {
      ++glyphs;
      EXPECT_TRUE(glyph.rect.left >= toast.left + 10.0f && glyph.rect.right <= toast.right - 10.0f &&
                  glyph.rect.top >= toast.top && glyph.rect.bottom <= toast.bottom)
          << "a glyph at " << glyph.rect.left << ", " << glyph.rect.top << " outside the toast";
    }
    EXPECT_GT(glyphs, names.size() / 2);
  }
}

}  // namespace
}  // namespace tolvane::ui
