#pragma once
// Lookups in a brand profile, and the addresses built from it: product, releases,
// repository and screenshot pages, and desktop application ids.

#include <optional>
#include <string>
#include <string_view>

#include "model/brand_profile.h"

namespace tolvane::model {

// The first app row of the profile with this id (the launcher's own row is not searched), or null.
// The row stays valid for the whole run.
const ProfileApp* find_profile_app(const BrandProfile& profile, std::string_view id);

// The first details row of the profile with this id, or null.
const ProfileDetails* find_product_details(const BrandProfile& profile, std::string_view id);

// In catalog mode the product's English page, or the site's "/products/{id}/" when no product has
// the id; otherwise the site's "/apps/{id}".
std::string product_page_url(const BrandProfile& profile, std::string_view id);

// The app's GitHub releases page; its product page in catalog mode.
std::string releases_page_url(const BrandProfile& profile, const ProfileApp& app);

// The app's GitHub repository page; its product page in catalog mode.
std::string repository_page_url(const BrandProfile& profile, const ProfileApp& app);

// The address of a picture of the row's `pictures`, or none when the row has no such picture.
std::optional<std::string> screenshot_url(const BrandProfile& profile, const ProfileDetails& details,
                                          std::string_view picture);

// The profile's desktop application id for the product, or the maker's prefix and the id.
std::string app_id_lookup(const BrandProfile& profile, std::string_view id);

}  // namespace tolvane::model
