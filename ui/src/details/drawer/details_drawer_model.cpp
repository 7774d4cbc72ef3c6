/*
 * Works out the colours, widths, notice condition and page address that the details drawer needs,
 * without drawing anything. The address comes from the known repository products first and from
 * the brand's site second, and is handed out after passing the web address check.
 */
#include "ui/details/details_drawer_model.h"

#include <cmath>

#include "model/profile_lookup.h"
#include "ui/app/app_texts.h"
#include "ui/toolkit/url_opener.h"

namespace tolvane::ui {

namespace {

// The launcher's own product id, whose page stands in for apps nobody knows.
constexpr std::string_view kLauncherProductId = "tolvane";

// An unknown id gets the launcher's page, so the link still leads to a product page.
std::string site_page(const model::BrandProfile& profile, std::string_view app_id, bool arabic) {
  const bool known = model::find_profile_app(profile, app_id) != nullptr || app_id == profile.launcher.id;
  std::string url = profile.site_url;
  if (!url.empty() && url.back() != '/') url += '/';
  if (arabic) url += "ar/";
  url += "products/";
  url += known ? app_id : kLauncherProductId;
  url += "/";
  return url;
}

}  // namespace

Colour panel_tint(const model::Rgb& accent, bool dark) {
  return premultiply(accent.r, accent.g, accent.b, dark ? 23 : 18);
}

Colour accent_colour(const model::Rgb& accent) { return premultiply(accent.r, accent.g, accent.b, 255); }

// Three links share the width with two gaps between them: 400 wide with a spacing of 8 gives 384 /
// 3 = 128. Rounding down keeps the sum within the panel.
float side_link_width(float panel_width, float item_spacing) {
  return std::floor((panel_width - 2.0f * item_spacing) / 3.0f);
}

bool build_notice_applies(const AppRow& row) {
  const model::Release* release = known_release(row);
  return release != nullptr && !release->assets.empty() && row.channel_builds &&
         (row.channel_builds->blocked != 0 || !row.channel_builds->notices.empty());
}

std::optional<std::string> localized_product_page(const model::BrandProfile& profile, std::string_view app_id,
                                                  std::string_view code) {
  const bool arabic = arabic_by_prefix(code);
  std::string url;
  if (const auto product = model::find_repository_product(app_id)) {
    url = arabic ? product->page.ar : product->page.en;
    // A page in the other language is preferred to the general site page.
    if (url.empty()) url = arabic ? product->page.en : product->page.ar;
  }
  if (url.empty()) url = site_page(profile, app_id, arabic);
  if (!model::is_web_address(url)) return std::nullopt;
  return url;
}

}  // namespace tolvane::ui
