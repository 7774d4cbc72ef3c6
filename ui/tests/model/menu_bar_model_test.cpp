// What the menus decide: the app the release-notes entry opens, the launcher's product page per
// language, the machine report text and the View submenus' values.

#include <gtest/gtest.h>

#include "app_test_fixture.h"
#include "model/json.h"
#include "ui/kes_about/machine_report_model.h"
#include "ui/views/menu_bar/menu_bar_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;

// Checks the menu decisions as plain functions, so no menu is drawn. The fixture-based tests build
// a launcher app or read the active profile, change one input at a time and compare the answer,
// while the choice tables and the shortcut layout need no fixture. The layout test places a text
// and a shortcut of fixed size in bars that are wide or too narrow, in both reading directions.
class MenuBarModel : public AppTest {};

TEST_F(MenuBarModel, ReleaseNotesOnlyForAnOpenAppWithAKnownRelease) {
  LauncherApp app = make_app();
  ASSERT_FALSE(app.apps.empty());
  const std::string id = app.apps[0].id();
  EXPECT_EQ(release_notes_app(app), std::nullopt) << "no drawer";
  // An id that matches no row must give no answer, just like an unset one.
  app.details_app = "not-an-app";
  EXPECT_EQ(release_notes_app(app), std::nullopt);
  app.details_app = id;
  app.apps[0].check.reset();
  EXPECT_EQ(release_notes_app(app), std::nullopt) << "not checked yet";
  // A check that has finished still offers no notes unless it found a release, so both results
  // without a release are tried before CheckFound.
  app.apps[0].check = native::CheckComingSoon{};
  EXPECT_EQ(release_notes_app(app), std::nullopt);
  app.apps[0].check = native::CheckNotAvailable{"no build"};
  EXPECT_EQ(release_notes_app(app), std::nullopt);
  app.apps[0].check = native::CheckFound{testing::release_with("v2.0.0")};
  EXPECT_EQ(release_notes_app(app), id);
}

TEST_F(MenuBarModel, ProductPageFollowsTheLanguage) {
  const std::string english = localized_product_page(*model::active_profile(), "tolvane", "en").value();
  EXPECT_TRUE(english.starts_with("https://")) << english;
  const std::optional<model::RepositoryProduct> product = model::find_repository_product("tolvane");
  // The Arabic page depends on the catalog's data, so it is compared only if the product has one.
  // A region tag such as "ar-EG" must lead to the same page as "ar".
  if (product && !product->page.ar.empty()) {
    EXPECT_EQ(localized_product_page(*model::active_profile(), "tolvane", "ar"), product->page.ar);
    EXPECT_EQ(localized_product_page(*model::active_profile(), "tolvane", "ar-EG"), product->page.ar);
  }
  // A language without a page of its own falls back to the English one.
  EXPECT_EQ(localized_product_page(*model::active_profile(), "tolvane", "de"), english);
}

TEST_F(MenuBarModel, MachineReportIsThePrettyPrintedProfile) {
  feed::Profile profile;
  const Result<std::string> text = profile_report_text(profile);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("{\n  \"")) << *text;
  // Reading the text back proves that the report loses nothing, which the check of its first
  // characters cannot show.
  const Result<feed::Profile> back = feed::deserialize_profile(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, profile);
}

TEST(MenuBarChoices, SubmenuValues) {
  ASSERT_EQ(language_choices().size(), 2u);
  EXPECT_EQ(language_choices()[0].value, "en");
  EXPECT_EQ(language_choices()[1].text, "\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
  EXPECT_EQ(language_choices()[1].value, "ar");
  ASSERT_EQ(layout_choices().size(), 2u);
  EXPECT_EQ(layout_choices()[1].text, "List");
  // The label and the enumerator differ here: the entry shown as "List" selects ViewMode::Table.
  EXPECT_EQ(layout_choices()[1].value, ViewMode::Table);
  ASSERT_EQ(theme_choices().size(), 3u);
  EXPECT_EQ(theme_choices()[1].value, ThemeChoice::Light);
}

}  // namespace
}  // namespace tolvane::ui

namespace tolvane::ui {
namespace {

// The entry's text and its shortcut share one bar and never overlap, in both directions, also in
// a bar narrower than the two need.
TEST(ShortcutEntry, TextAtTheStartShortcutAtTheEndNeverOverlapping) {
  const Vec2 text{120.0f, 16.0f};
  const Vec2 keys{40.0f, 12.0f};
  const float padding = 12.0f;
  EXPECT_EQ(shortcut_entry_width(text.x, keys.x, padding), 12.0f + 120.0f + kShortcutGap + 40.0f + 12.0f);
  struct Case {
    const char* name;
    bool rtl;
    float width;
    float text_left;
    float shortcut_left;
  };
  // Wide bars put the second piece against the far edge: 300 - 12 - 40 = 248 for the shortcut, or
  // 300 - 12 - 120 = 168 for right-to-left text. In the 100-point bar that rule would put the
  // shortcut at 48, inside the text, so the text keeps its padding and the shortcut is pushed past
  // it, out of the bar.
  const Case cases[] = {
      {"left to right, wide", false, 300.0f, 12.0f, 248.0f},
      {"right to left, wide", true, 300.0f, 168.0f, 12.0f},
      {"left to right, narrow", false, 100.0f, 12.0f, 12.0f + 120.0f + kShortcutGap},
      {"right to left, narrow", true, 100.0f, -32.0f, -32.0f - kShortcutGap - 40.0f},
  };
  for (const Case& c : cases) {
    const Rect bar{0.0f, 0.0f, c.width, 28.0f};
    const ShortcutEntryLayout placed = shortcut_entry_layout(bar, text, keys, padding, c.rtl);
    EXPECT_EQ(placed.text.left, c.text_left) << c.name;
    EXPECT_EQ(placed.shortcut.left, c.shortcut_left) << c.name;
    EXPECT_FALSE(placed.text.intersects(placed.shortcut)) << c.name;
    EXPECT_EQ(placed.text.centre().y, 14.0f) << c.name;
    EXPECT_EQ(placed.shortcut.centre().y, 14.0f) << c.name;
  }
}

}  // namespace
}  // namespace tolvane::ui
