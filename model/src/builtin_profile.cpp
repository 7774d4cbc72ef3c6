// The brand profile the program carries.

#include <array>
#include <string>
#include <string_view>

#include "embedded_data.h"
#include "model/brand_profile.h"
#include "model/deployment_addresses.h"

namespace tolvane::model {

namespace {

// Read only by description_of, so the choice changes the wording of an app's details and nothing
// else in the profile.
enum class Availability : std::uint8_t {
  Planned,    // alpha; installers once the verified channel publishes them
  Published,  // installers whenever a verified channel offers them
};

// The views point at literals and embedded data; make_builtin_profile copies them into strings of
// the profile.
struct BuiltinApp {
  // Also the key by which profile_from_catalog finds an app's built-in colours, new mark and
  // fallback image, so it must equal the id of the catalog product.
  std::string_view id;
  std::string_view name;
  std::string_view category;
  // When false, the app's repository text is left empty.
  bool has_repository;
  std::uint8_t is_new;
  Availability availability;
  std::string_view icon;
};

// In the order of the built-in catalog's products after the launcher.
const std::array<BuiltinApp, 15>& builtin_apps() {
  // The array size must follow the number of rows: one row too many does not compile, but a
  // missing row would leave an entry with an empty id that still becomes an app.
  static const std::array<BuiltinApp, 15> kApps = {{
      {"photo", "Photo", "Creative Studio", true, 0, Availability::Planned, embedded::icon_photo},
      {"vector", "Vector", "Creative Studio", true, 1, Availability::Planned, embedded::icon_vector},
      {"layout", "Layout", "Creative Studio", true, 1, Availability::Planned, embedded::icon_layout},
      {"light", "Light", "Creative Studio", true, 1, Availability::Planned, embedded::icon_light},
      {"motion", "Motion", "Creative Studio", true, 1, Availability::Planned, embedded::icon_motion},
      {"film", "Film", "Creative Studio", true, 1, Availability::Planned, embedded::icon_film},
      {"audio", "Audio", "Creative Studio", true, 1, Availability::Planned, embedded::icon_audio},
      {"art", "Art", "Creative Studio", true, 1, Availability::Planned, embedded::icon_art},
      {"glyph", "Glyph", "Creative Studio", false, 0, Availability::Published, embedded::icon_glyph},
      {"write", "Write", "Productivity", true, 1, Availability::Planned, embedded::icon_write},
      {"sheet", "Sheet", "Productivity", true, 1, Availability::Planned, embedded::icon_sheet},
      {"slides", "Slides", "Productivity", true, 1, Availability::Planned, embedded::icon_slides},
      {"pdf", "PDF", "Productivity", true, 1, Availability::Planned, embedded::icon_pdf},
      {"cad", "CAD", "Engineering", true, 1, Availability::Planned, embedded::icon_cad},
      {"ostrel", "Ostrel", "Security", false, 0, Availability::Published, embedded::icon_ostrel},
  }};
  return kApps;
}

// Callers pass the lower-case id, not the display name, so "photo" gives the organisation, a slash
// and "photo".
std::string repository_of(std::string_view name) {
  std::string repo(kGitHubOrganisation);
  repo += '/';
  repo += name;
  return repo;
}

// Nothing is put between the two parts, so any separator has to be in the prefix itself.
std::string app_id_of(std::string_view id) {
  std::string app_id(kDesktopAppIdPrefix);
  app_id += id;
  return app_id;
}

ProfileIcon builtin_icon(std::string_view id, std::string_view bytes) {
  std::string uri = "bytes://kesmark/";
  uri += id;
  uri += ".svg";
  return ProfileIcon{std::string(id), std::move(uri), std::string(bytes), 1.0F};
}

std::string description_of(const BuiltinApp& app) {
  std::string text(app.name);
  if (app.availability == Availability::Planned) {
    text +=
        " is a planned Kesmark Desktop product. Alpha is free today. Installers appear when published to the "
        "verified download channel.";
  } else {
    text += " is a Kesmark Desktop product. Installers appear here when offered by a verified download channel.";
  }
  return text;
}

// "Visit " and the host name of the web site.
std::string visit_site_text(std::string_view site_url) {
  std::string_view host = site_url;
  if (const std::size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  host = host.substr(0, host.find('/'));
  return "Visit " + std::string(host);
}

// The launcher gets an entry in app_ids and icons but none in apps and details, so the first two
// lists hold 16 entries and the others 15. Entries must therefore be matched by id, not by
// position.
BrandProfile make_builtin_profile() {
  BrandProfile profile;
  profile.launcher =
      ProfileApp{"tolvane",    "Tolvane",     "Platform", repository_of("tolvane"), {}, {}, kDefaultAccent,
                 kDefaultDark, kDefaultLight, 0};
  profile.site_url = std::string(kMakerSiteUrl);
  // The marker {n} is stored as it stands; nothing here puts a number in its place.
  profile.tray_updates_one = "Tolvane · {n} update available";
  profile.tray_updates_many = "Tolvane · {n} updates available";
  profile.tray_show = "Show Tolvane";
  profile.tray_visit_site = visit_site_text(kMakerSiteUrl);
  profile.tray_source_repository = "Source repository";
  profile.tray_community = "Kesmark Community";
  profile.tray_quit = "Quit Tolvane";
  profile.tray_check_updates = "Check for Updates";
  profile.brand_name = "Kesmark";
  profile.family_name = "Kesmark Desktop";
  profile.trademark = "Kesmark, Vellum and Tolvane are trademarks of Kesmark Software Ltd.";
  profile.launcher_icon = builtin_icon("tolvane", embedded::icon_tolvane);
  // active_profile looks for an installed catalog only when the base profile has this set. Without
  // it, the built-in profile would stay in force after a catalog is installed.
  profile.catalog_override = true;

  profile.app_ids.push_back({"tolvane", app_id_of("tolvane")});
  // The launcher's image is needed in this list too, because profile_from_catalog searches only
  // the list for a fallback. launcher_icon must be filled before this copy is made.
  profile.icons.push_back(profile.launcher_icon);
  for (const BuiltinApp& app : builtin_apps()) {
    const std::string id(app.id);
    profile.apps.push_back(ProfileApp{id,
                                      std::string(app.name),
                                      std::string(app.category),
                                      app.has_repository ? repository_of(app.id) : std::string(),
                                      {},
                                      {},
                                      kDefaultAccent,
                                      kDefaultDark,
                                      kDefaultLight,
                                      app.is_new});
    // The category doubles as the short text of the details, while profiles made from a catalog
    // put the product's tagline there.
    profile.details.push_back(
        ProfileDetails{id, std::string(app.category), description_of(app), {}, {}, "Published builds only"});
    profile.app_ids.push_back({id, app_id_of(app.id)});
    profile.icons.push_back(builtin_icon(app.id, app.icon));
  }
  return profile;
}

}  // namespace

// Built on the first call, and C++ makes the initialisation of a local static safe between
// threads. It serves as the base profile until set_base_profile succeeds, and profile_from_catalog
// copies its launcher, tray and brand texts from here.
const BrandProfile& builtin_profile() {
  // Never destroyed: references to it outlive every other object of the run.
  static const auto* const profile = new BrandProfile(make_builtin_profile());
  return *profile;
}

}  // namespace tolvane::model
