// The details drawer of one app on a real window, in English (dark) and in Arabic (light,
// mirrored): panel, carousel with pictures, features and the latest release, read back as pixels
// and written as PNG screenshots.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../model/app_test_fixture.h"
#include "model/profile_lookup.h"
#include "ui/details/details_drawer.h"
#include "ui/details/details_drawer_model.h"
#include "ui/widgets/button_model.h"
#include "window_stage.h"

namespace tolvane::ui::testing {
namespace {

// Draws the details drawer of the "photo" app in a real window, once in each language, and checks
// where its parts stand and what colour the leading picture has. Each test prepares one app row
// and its product details, then reuses them and one window for both passes, so only language, and
// in the first test theme, differ. Widgets are looked up by ids that are partly translated labels,
// so the language must be set before drawing and stay set during the checks. The English and
// Arabic passes expect opposite left-to-right orders.
constexpr int kWidth = 620;
constexpr int kHeight = 1180;

// Encodes a 320 x 200 PNG of a single colour and shares it as a string of raw bytes. With one flat
// colour, a pixel inside the drawn picture can be checked whatever the scaling.
std::shared_ptr<const std::string> picture_bytes(std::uint32_t rgba) {
  const std::vector<std::uint8_t> png = png_of(320, 200, rgba);
  return std::make_shared<const std::string>(png.begin(), png.end());
}

using DetailsPageWindow = ArabicFontTest<AppTest>;

TEST_F(DetailsPageWindow, EnglishDarkAndArabicLight) {
  WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";

  LauncherApp app = make_app();
  // A reference into app.apps that the drawing code uses until the end of the test, so rows must
  // not be added or removed after this.
  AppRow& row = *find_app_row(app.apps, "photo");
  model::Release release = release_with("v2.1.0", {"photo-2.1.0-windows-x64.msi"});
  release.assets[0].size = 48 * 1024 * 1024;
  release.published_at = 1'700'000'000;
  release.notes = "Faster layers and a new export panel.";
  row.check = native::CheckFound{release};
  row.install_state_known = true;
  // The installed 2.0.0 is older than the v2.1.0 found by the check, so the drawer has a newer
  // release to show.
  row.installed = installed_at("2.0.0");
  // A copy, so the description, features and pictures set below do not change the profile itself.
  model::ProfileDetails details = *model::find_product_details(*model::active_profile(), "photo");
  details.description = "Edit photos with layers, masks and non-destructive filters.\n\nEvery change can be undone.";
  details.features = {{"Layers", "Stack, group and blend without limits."}, {"Masks", "Paint what each layer shows."}};
  details.pictures = {{"canvas", "Canvas"}, {"sketch", "Sketch"}, {"export", "Export"}};
  // The key pairs the app's id with the picture's id and must match an entry in details.pictures.
  // Two pictures are loaded and the third has failed, so the carousel has to cope with both
  // states.
  app.pictures[{"photo", "canvas"}] = picture::Loaded{picture_bytes(0x3080C0FF)};
  app.pictures[{"photo", "sketch"}] = picture::Loaded{picture_bytes(0xC08030FF)};
  app.pictures[{"photo", "export"}] = picture::Failed{"HTTP 404"};
  // Counted from zero, so this selects "sketch", whose colour 0xC08030 is looked for in the
  // leading picture below.
  app.picture_index = 1;
  app.details_app = "photo";

  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const bool dark = !arabic;
    stage.theme(dark);
    const Palette& p = palette_for(dark);
    const Shot shot = stage.shoot(
        [&](Gui& gui) { gui.central_panel("details", [&](Ui& ui) { details_drawer(ui, app, row, details, p); }); }, 3,
        0.3);
    // Stops here on a wrong width, because the checks below read pixels at window coordinates.
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(write_screenshot(shot, arabic ? "details_page_ar_light.png" : "details_page_en_dark.png"));

    const auto rect = [&](std::string_view id) { return stage.rect(id); };
    const Rect lead = rect("lead-picture");
    expect_pixel(shot, lead.centre() + Vec2{0, 40}, opaque(0xC08030), "the second picture leads");
    // The id is the label in the language being drawn, so tr must run while that language is still
    // set.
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

// The feed mode's three link buttons under the panel, their arrows at their texts' end.
TEST_F(DetailsPageWindow, TheFeedModesLinkButtonsInEnglishAndArabic) {
  // This window is only 420 pixels high, so the check on the bottom edge below makes sure that the
  // buttons did not fall outside the picture.
  WindowStage stage(kWidth, 420, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  // Must come before make_app and the lookup of the details, since the lookup reads the profile
  // active at that moment.
  use_feed_mode();
  LauncherApp app = make_app();
  AppRow& row = *find_app_row(app.apps, "photo");
  row.check = native::CheckFound{release_with("v2.1.0", {"photo-2.1.0-windows-x64.msi"})};
  row.install_state_known = true;
  const model::ProfileDetails details = *model::find_product_details(*model::active_profile(), "photo");
  app.details_app = "photo";

  for (const bool arabic : {false, true}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    set_language(arabic ? *language_by_code("ar") : kLanguages[0]);
    const Palette& p = palette_for(true);
    const Shot shot = stage.shoot(
        [&](Gui& gui) { gui.central_panel("details", [&](Ui& ui) { details_drawer(ui, app, row, details, p); }); }, 3,
        0.3);
    EXPECT_TRUE(write_screenshot(shot, arabic ? "details_links_ar.png" : "details_links_en.png"));
    // The buttons are logged under their whole label, so the translated text goes through
    // link_label to get the same id.
    const Rect website = stage.rect(link_label(tr("Website")));
    const Rect releases = stage.rect(link_label(tr("Releases")));
    EXPECT_LE(releases.bottom, static_cast<float>(shot.height)) << "the buttons are on the screenshot";
    if (arabic) {
      EXPECT_GT(website.left, releases.right) << "right to left, the first link stands at the right";
    } else {
      EXPECT_LT(website.right, releases.left);
    }
  }
  // The language is global, so it is put back to the first one for the tests that follow.
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui::testing
