#pragma once
// The brand profile: everything the launcher shows about the maker and its apps that does not come
// from release data, the built-in profile, and the process-wide active profile that an installed
// repository catalog replaces. The active profile is handed out as a snapshot: a frame or a job
// takes one when it starts and reads only that, so a catalog installed meanwhile by another thread
// never changes the profile under it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/catalog.h"

namespace tolvane::model {

// A colour as red, green and blue bytes.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of every built-in row, and of catalog products without one.
inline constexpr Rgb kDefaultAccent{0x23, 0x70, 0xB4};
inline constexpr Rgb kDefaultDark{0x19, 0x4B, 0x82};
inline constexpr Rgb kDefaultLight{0x82, 0xBE, 0xFF};

// One app row of the library.
struct ProfileApp {
  std::string id;
  std::string name;
  std::string category;              // short label: the category name, or the English tagline of a catalog product
  std::string repo;                  // GitHub "owner/name"; may be empty
  std::vector<std::string> aliases;  // further app names in asset file names and App Paths
  std::vector<std::string> uninstall_names;  // further display names in the Windows Uninstall list
  Rgb accent;
  Rgb dark;                 // used with the dark theme
  Rgb light;                // used with the light theme
  std::uint8_t is_new = 0;  // 1 asks for the "New" badge on the app's card

  friend bool operator==(const ProfileApp&, const ProfileApp&) = default;
};

// One feature entry of a details page.
struct ProfileFeature {
  std::string title;
  std::string text;

  friend bool operator==(const ProfileFeature&, const ProfileFeature&) = default;
};

// One screenshot entry of a details page.
struct ProfilePicture {
  std::string name;  // the picture's file name without ".jpg"
  std::string caption;

  friend bool operator==(const ProfilePicture&, const ProfilePicture&) = default;
};

// The details page row of an app.
struct ProfileDetails {
  std::string id;
  std::string category;
  std::string description;
  std::vector<ProfileFeature> features;
  std::vector<ProfilePicture> pictures;
  std::string badge_text;

  friend bool operator==(const ProfileDetails&, const ProfileDetails&) = default;
};

// A product's desktop application id.
struct ProfileAppId {
  std::string id;
  std::string app_id;

  friend bool operator==(const ProfileAppId&, const ProfileAppId&) = default;
};

// An icon image and the address under which the user interface registers it.
struct ProfileIcon {
  std::string id;
  std::string uri;
  std::string bytes;  // the SVG or PNG file
  float scale = 1.0F;

  friend bool operator==(const ProfileIcon&, const ProfileIcon&) = default;
};

// One entry of the row of social icons.
struct SocialAccount {
  std::string network;
  std::string url;

  friend bool operator==(const SocialAccount&, const SocialAccount&) = default;
};

struct BrandProfile {
  std::vector<ProfileApp> apps;  // library rows in display order
  ProfileApp launcher;           // the launcher's own row (id "tolvane"), not one of `apps`
  std::string site_url;          // the maker's web site; base of product pages
  std::vector<SocialAccount> social_accounts;
  // Tray texts; the two update texts keep the placeholder "{n}".
  std::string tray_updates_one;
  std::string tray_updates_many;
  std::string tray_show;
  std::string tray_visit_site;
  std::string tray_source_repository;
  std::string tray_community;
  std::string tray_quit;
  std::string tray_check_updates;
  std::string brand_name;
  std::string family_name;
  std::vector<ProfileDetails> details;
  std::string screenshot_base;  // with screenshot_path, the base of screenshot addresses
  std::string screenshot_path;
  std::vector<ProfileAppId> app_ids;
  std::vector<ProfileIcon> icons;
  std::string spare_text;  // nothing reads it
  std::string trademark;   // the trademark line of the about page
  std::optional<std::string> github_url;
  std::optional<std::string> community_url;
  ProfileIcon launcher_icon;
  bool catalog_override = false;  // installed repository catalogs replace this profile

  friend bool operator==(const BrandProfile&, const BrandProfile&) = default;
};

// A profile in force at one moment, shared and never changed. It stays as it was however many
// catalogs are installed after it was taken.
using ProfileSnapshot = std::shared_ptr<const BrandProfile>;

// The profile the program carries. Built once; valid for the whole run.
const BrandProfile& builtin_profile();

// Stores the base profile, once. False (and the cell unchanged) when it is already set. The
// program's entry calls it with the built-in profile before any other thread starts; until then
// the built-in profile stands in for the base profile.
[[nodiscard]] bool set_base_profile(const BrandProfile& profile);

// The profile in force: the installed catalog's profile while the base profile takes catalogs and
// one is installed, else the base profile. Never null; safe to call while another thread installs a
// catalog. Only the owners of a frame or a job read it; everything below them is handed their
// snapshot. Rows of a snapshot stay valid for the whole run: profiles are never freed.
ProfileSnapshot active_profile();

// A copy of the product with this id from the installed catalog, or from the built-in catalog while
// none is installed.
std::optional<RepositoryProduct> find_repository_product(std::string_view id);

// The same product lent to `use` without a copy, under the profile lock: `use` must not call back
// into this file's functions. False (and `use` not called) when there is no such product.
bool visit_repository_product(std::string_view id, const std::function<void(const RepositoryProduct&)>& use);

// Checks the bytes of a cached icon file against the product's icon record. The backend hands in
// the feed library's icon check.
using IconVerifier = std::function<bool(std::string_view bytes, const RepositoryIcon& icon)>;

// Makes `products` the installed catalog and a profile built from it the active profile. An empty
// verifier accepts no cached icon file, so products then fall back to their built-in images.
// The failure text is meant for the user.
Result<void> install_repository_catalog(const std::vector<RepositoryProduct>& products,
                                        const IconVerifier& verify_icon = {});

// Bytes a product list counts towards the run's catalog limit: its compact JSON text plus the
// declared size of every icon, saturating.
std::uint64_t catalog_size(const std::vector<RepositoryProduct>& products);

}  // namespace tolvane::model
