/*
 * Checks the three lists that tray_menu builds from a brand profile and a language: the items in
 * display order, the URL behind each link item, and the English source of each label. The first
 * two hold just what the profile offers, while the texts also name link items that the menu leaves
 * out. The tests go from the built-in profile to one with further links, and then to a translated
 * menu.
 */
#include "tray_menu.h"

#include <gtest/gtest.h>

#include "linked_profile.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {
namespace {

using platform::TrayMenuItem;

const ui::LanguageCatalog& english() { return ui::kLanguages[0]; }
// The dereference relies on "de" being among the known languages.
const ui::LanguageCatalog& german() { return *ui::language_by_code("de"); }

TEST(TrayMenu, BuiltInProfile) {
  const model::BrandProfile& profile = model::builtin_profile();
  const TrayMenu menu = tray_menu(profile, english());
  // Finding the prefix at position 0 means that the label starts with it.
  ASSERT_EQ(profile.tray_visit_site.rfind("Visit ", 0), 0U);
  EXPECT_EQ(menu.items, (std::vector<TrayMenuItem>{
                            TrayMenuItem::item("show", "Show Tolvane"),
                            TrayMenuItem::item("check-for-updates", "Check for Updates"),
                            TrayMenuItem::separator_line(), TrayMenuItem::item("visit-site", profile.tray_visit_site),
                            TrayMenuItem::separator_line(), TrayMenuItem::item("quit", "Quit Tolvane")}));
  EXPECT_EQ(menu.links, (std::vector<TrayLinkItem>{{"visit-site", profile.site_url}}));
  // Source repository and community are listed although this profile has no such items.
  EXPECT_EQ(menu.texts, (std::vector<TrayMenuText>{{"show", "Show Tolvane"},
                                                   {"check-for-updates", "Check for Updates"},
                                                   {"visit-site", profile.tray_visit_site},
                                                   {"source-repository", "Source repository"},
                                                   {"community", "Kesmark Community"},
                                                   {"quit", "Quit Tolvane"}}));
}

TEST(TrayMenu, LinkItemsFollowQuit) {
  // Constructed for its effect: while it lives, the active profile carries the source and
  // community links.
  test::LinkedProfile linked;
  const model::BrandProfile& profile = *model::active_profile();
  const TrayMenu menu = tray_menu(profile, english());
  // The six entries of the built-in menu, separators included, and two links. It is an ASSERT
  // because the lines below index up to 7.
  ASSERT_EQ(menu.items.size(), 8U);
  EXPECT_EQ(menu.items[5], TrayMenuItem::item("quit", "Quit Tolvane"));
  EXPECT_EQ(menu.items[6], TrayMenuItem::item("source-repository", "Source repository"));
  EXPECT_EQ(menu.items[7], TrayMenuItem::item("community", "Kesmark Community"));
  EXPECT_EQ(menu.links, (std::vector<TrayLinkItem>{{"visit-site", profile.site_url},
                                                   {"source-repository", test::kSourceUrl},
                                                   {"community", test::kCommunityUrl}}));
}

TEST(TrayMenu, TextsAreTranslatedAndTheirSourcesKeptInEnglish) {
  model::BrandProfile profile = model::builtin_profile();
  profile.tray_check_updates = "Look for new versions";  // no catalog knows it
  const TrayMenu menu = tray_menu(profile, german());
  EXPECT_EQ(menu.items[0].text, *ui::tr_in(german(), "Show Tolvane"));
  // Without this, a missing German entry that fell back to the English text could go unnoticed.
  EXPECT_NE(menu.items[0].text, "Show Tolvane");
  // A label without a translation is shown as the profile wrote it.
  EXPECT_EQ(menu.items[1].text, "Look for new versions");
  EXPECT_EQ(menu.items[5].text, *ui::tr_in(german(), "Quit Tolvane"));
  // The frame pump translates again from these; check for updates always from its usual text.
  EXPECT_EQ(menu.texts[0].source, "Show Tolvane");
  EXPECT_EQ(menu.texts[1].source, "Check for Updates");
  // Quit has index 5 in both lists for different reasons: the items count two separators before
  // it, the texts two link labels.
  EXPECT_EQ(menu.texts[5].source, "Quit Tolvane");
}

}  // namespace
}  // namespace tolvane::launcher
