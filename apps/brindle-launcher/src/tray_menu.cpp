/*
 * Builds the whole menu in one pass from the profile and a catalog. Items carry labels already
 * translated, while the texts keep the untranslated sources under the same ids, so that labels can
 * be looked up again in another language. A link shares its id with an item, which is how a click
 * finds its address.
 */
#include "tray_menu.h"

namespace tolvane::launcher {

namespace {

// The check-for-updates item is translated again from this text whatever the profile calls it.
constexpr std::string_view kCheckForUpdatesSource = "Check for Updates";

std::string translated(const ui::LanguageCatalog& catalog, const std::string& source) {
  return std::string(ui::tr_in(catalog, source).value_or(source));
}

}  // namespace

TrayMenu tray_menu(const model::BrandProfile& profile, const ui::LanguageCatalog& catalog) {
  ui::ensure_parsed(catalog);
  const auto item = [&](std::string_view id, const std::string& text) {
    return platform::TrayMenuItem::item(std::string(id), translated(catalog, text));
  };
  TrayMenu menu;
  menu.items = {item(kShowItem, profile.tray_show),       item(kCheckForUpdatesItem, profile.tray_check_updates),
                platform::TrayMenuItem::separator_line(), item(kVisitSiteItem, profile.tray_visit_site),
                platform::TrayMenuItem::separator_line(), item(kQuitItem, profile.tray_quit)};
  // With neither optional address set, the menu has four items and two separators but still six
  // texts, so a text's id may name no item.
  menu.texts = {{std::string(kShowItem), profile.tray_show},
                {std::string(kCheckForUpdatesItem), std::string(kCheckForUpdatesSource)},
                {std::string(kVisitSiteItem), profile.tray_visit_site},
                {std::string(kSourceRepositoryItem), profile.tray_source_repository},
                {std::string(kCommunityItem), profile.tray_community},
                {std::string(kQuitItem), profile.tray_quit}};
  menu.links = {{std::string(kVisitSiteItem), profile.site_url}};
  // Appended after Quit, not beside the site.
  if (profile.github_url) {
    // Item and link go in together: without its link, the item's id would match nothing in
    // TrayMenuHandler and a click would do nothing.
    menu.items.push_back(item(kSourceRepositoryItem, profile.tray_source_repository));
    menu.links.push_back({std::string(kSourceRepositoryItem), *profile.github_url});
  }
  if (profile.community_url) {
    menu.items.push_back(item(kCommunityItem, profile.tray_community));
    menu.links.push_back({std::string(kCommunityItem), *profile.community_url});
  }
  return menu;
}

}  // namespace tolvane::launcher
