#pragma once
// The tray's pop-up menu as data: its entries, the texts the UI translates again when the
// language changes, and the entries that open addresses. Decided from the brand profile and a
// language alone.

#include <string>
#include <string_view>
#include <vector>

#include "model/brand_profile.h"
#include "platform/tray_icon.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::launcher {

// The menu's item ids.
inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kCheckForUpdatesItem = "check-for-updates";
inline constexpr std::string_view kVisitSiteItem = "visit-site";
inline constexpr std::string_view kSourceRepositoryItem = "source-repository";
inline constexpr std::string_view kCommunityItem = "community";
inline constexpr std::string_view kQuitItem = "quit";

// A menu item and the English text its translations are looked up by.
struct TrayMenuText {
  std::string item_id;
  std::string source;

  friend bool operator==(const TrayMenuText&, const TrayMenuText&) = default;
};

// A menu item that opens an address.
struct TrayLinkItem {
  std::string item_id;
  std::string url;

  friend bool operator==(const TrayLinkItem&, const TrayLinkItem&) = default;
};

struct TrayMenu {
  // From the top: show, check for updates, a separator, visit site, a separator, quit, then the
  // source repository and community items when the profile gives their addresses.
  std::vector<platform::TrayMenuItem> items;
  // All six texts in the order show, check for updates, visit site, source repository, community,
  // quit, also those whose items are not in the menu.
  std::vector<TrayMenuText> texts;
  // The visit-site item first, then the source repository and community items in the menu.
  std::vector<TrayLinkItem> links;
};

// The menu of `profile` with its texts translated in `catalog`, each profile text standing for
// itself where the catalog has no translation.
TrayMenu tray_menu(const model::BrandProfile& profile, const ui::LanguageCatalog& catalog);

}  // namespace tolvane::launcher
