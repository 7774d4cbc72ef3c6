/*
 * Finds rows of a brand profile by id and builds page, screenshot and app id texts from them. The
 * profile's catalog_override decides where the page links lead: when set, they all go through
 * product_page_url, otherwise to the site's app pages and to GitHub.
 */
#include "model/profile_lookup.h"

#include "model/deployment_addresses.h"

namespace tolvane::model {

namespace {

// The first row with the id wins. The pointer leads into the vector and is void once that changes.
template <typename Row>
const Row* find_row(const std::vector<Row>& rows, std::string_view id) {
  for (const Row& row : rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::string github_page(const ProfileApp& app) {
  std::string url(kGitHubWebUrl);
  url += '/';
  url += app.repo;
  return url;
}

}  // namespace

const ProfileApp* find_profile_app(const BrandProfile& profile, std::string_view id) {
  return find_row(profile.apps, id);
}

const ProfileDetails* find_product_details(const BrandProfile& profile, std::string_view id) {
  return find_row(profile.details, id);
}

// Without an override the page is site_url + "/apps/" + id. With one, a known repository product
// supplies its own page, and other ids fall back to "/products/" + id + "/".
std::string product_page_url(const BrandProfile& profile, std::string_view id) {
  if (!profile.catalog_override) return profile.site_url + "/apps/" + std::string(id);
  if (std::optional<RepositoryProduct> product = find_repository_product(id)) return std::move(product->page.en);
  return profile.site_url + "/products/" + std::string(id) + "/";
}

std::string releases_page_url(const BrandProfile& profile, const ProfileApp& app) {
  if (profile.catalog_override) return product_page_url(profile, app.id);
  return github_page(app) + "/releases";
}

std::string repository_page_url(const BrandProfile& profile, const ProfileApp& app) {
  if (profile.catalog_override) return product_page_url(profile, app.id);
  return github_page(app);
}

// Gives an address only for a picture listed in `details`, in the form base/path/id/name.jpg.
std::optional<std::string> screenshot_url(const BrandProfile& profile, const ProfileDetails& details,
                                          std::string_view picture) {
  for (const ProfilePicture& entry : details.pictures) {
    if (entry.name != picture) continue;
    std::string url = profile.screenshot_base;
    url += '/';
    url += profile.screenshot_path;
    url += '/';
    url += details.id;
    url += '/';
    url += entry.name;
    url += ".jpg";
    return url;
  }
  return std::nullopt;
}

// A row in the profile takes precedence over the id built from the common prefix.
std::string app_id_lookup(const BrandProfile& profile, std::string_view id) {
  if (const ProfileAppId* row = find_row(profile.app_ids, id)) return row->app_id;
  return std::string(kDesktopAppIdPrefix) + std::string(id);
}

}  // namespace tolvane::model
