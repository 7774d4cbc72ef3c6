/*
 * Works out the state an app row shows on a given system and architecture, and which asset of its
 * release suits that platform. app_state turns the check outcome into an outlook, asking
 * platform_asset_available where a download matters, and weighs it against the installed version.
 * Both the chosen asset and the state are remembered in the row's check slot with the facts behind
 * them, and reused only while those facts match. Asking about a const row can therefore still
 * write to its slot.
 */
#include "ui/app/app_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/asset_choice.h"
#include "model/brand_profile.h"

namespace tolvane::ui {
namespace {

using model::PackageKind;

model::ReleaseOutlook outlook_of(model::ReleaseOutlook::Kind kind) {
  model::ReleaseOutlook outlook;
  outlook.kind = kind;
  return outlook;
}

// The order matters: once the first three tests are passed, the outcome has to be a found release,
// because known_release is dereferenced below. A new kind of outcome needs its own branch before
// that.
model::ReleaseOutlook release_outlook(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  using Kind = model::ReleaseOutlook::Kind;
  if (!row.check) return outlook_of(Kind::Checking);
  if (std::holds_alternative<native::CheckNotAvailable>(*row.check)) return outlook_of(Kind::NotAvailableHere);
  if (std::holds_alternative<native::CheckComingSoon>(*row.check)) return outlook_of(Kind::ComingSoon);
  const bool catalog = row.profile->catalog_override;
  // Outside a catalog an installed app's state reads the versions alone: no download is looked for.
  if (!catalog && row.installed) return {Kind::Known, false, known_release(row)->version};
  const bool has_build = platform_asset_available(row, platform_os, platform_arch);
  // A catalog lists apps before they ship for every system: no download here means not yet.
  if (catalog && !has_build && !build_blocked(row)) return outlook_of(Kind::ComingSoon);
  // A blocked build in a catalog also ends here, as a known version with has_build false, instead
  // of being told as coming soon.
  return {Kind::Known, has_build, known_release(row)->version};
}

// No answer about the channel and an answer of 0 are different values, so the arrival of the first
// answer already makes a remembered state stale.
std::optional<std::uint8_t> channel_blocked(const AppRow& row) {
  if (!row.channel_builds) return std::nullopt;
  return row.channel_builds->blocked;
}

// Whether the row and the computer still hold every fact a state remembered for a found release
// was worked out from; the outcome itself is the slot's, which forgets the state when it changes.
bool still_holds(const KeptRowState& kept, const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  if (kept.platform_os != platform_os || kept.platform_arch != platform_arch || kept.profile != row.profile ||
      kept.app != row.app || kept.installed != row.installed.has_value()) {
    return false;
  }
  // The version is compared only for an installed app, since app_state records it only then. The
  // test above has already made sure that both sides agree on being installed.
  if (row.installed && kept.installed_version != row.installed->version) return false;
  return kept.channel_blocked == channel_blocked(row);
}

}  // namespace

namespace {

constexpr std::array kWindowsKinds{PackageKind::Msi, PackageKind::PortableZip};
constexpr std::array kMacKinds{PackageKind::Dmg};
constexpr std::array kLinuxKinds{PackageKind::AppImage, PackageKind::Deb, PackageKind::Rpm, PackageKind::Flatpak,
                                 PackageKind::TarGz};
constexpr std::array kFreeBsdKinds{PackageKind::TarGz};

// The span views constant arrays, so it stays valid without a copy. An unsupported system gets an
// empty one.
std::span<const PackageKind> package_kinds_of(model::HostOs os) {
  switch (os) {
    case model::HostOs::Windows:
      return kWindowsKinds;
    case model::HostOs::MacOs:
      return kMacKinds;
    case model::HostOs::Linux:
      return kLinuxKinds;
    case model::HostOs::FreeBsd:
      return kFreeBsdKinds;
    case model::HostOs::Unsupported:
      break;
  }
  return {};
}

}  // namespace

std::vector<PackageKind> default_package_kinds(model::HostOs os) {
  const std::span<const PackageKind> kinds = package_kinds_of(os);
  return {kinds.begin(), kinds.end()};
}

// The id comes first, followed by the aliases in their own order.
std::vector<std::string> asset_app_names(const model::ProfileApp& app) {
  std::vector<std::string> names{app.id};
  names.insert(names.end(), app.aliases.begin(), app.aliases.end());
  return names;
}

// The result points into the release held by row.check, so it must not be kept once the outcome
// changes.
const model::Asset* platform_asset(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  const model::Release* release = known_release(row);
  const auto os = static_cast<model::HostOs>(platform_os);
  if (!release || os == model::HostOs::Unsupported) return nullptr;
  const std::optional<CheckSlot::PlatformChoice>& kept = row.check.remembered_choice();
  if (kept && kept->platform_os == platform_os && kept->platform_arch == platform_arch &&
      kept->profile == row.profile && kept->app == row.app) {
    // A remembered choice without a place means that the search found nothing; that answer is
    // reused too, and the search is not repeated.
    return kept->asset ? &release->assets[*kept->asset] : nullptr;
  }
  const std::span<const PackageKind> kinds = package_kinds_of(os);
  // Most apps have no other names: their id is the one name, without a copy.
  std::vector<std::string> names;
  std::span<const std::string> app_names(&row.app->id, 1);
  if (!row.app->aliases.empty()) app_names = names = asset_app_names(*row.app);
  const auto choice =
      model::choose_asset(*release, app_names, {os, static_cast<model::HostArch>(platform_arch)}, kinds);
  std::optional<std::size_t> place;
  // Stored as an index, not a pointer, so it does not depend on where the asset list lies in
  // memory: the third asset is kept as 2. The subtraction needs choice->asset to point into this
  // release's own list.
  if (choice) place = static_cast<std::size_t>(choice->asset - release->assets.data());
  row.check.remember_choice({platform_os, platform_arch, row.profile, row.app, place});
  return choice ? choice->asset : nullptr;
}

bool is_installed_state(AppState state) {
  return state == AppState::UpToDate || state == AppState::UpdateAvailable || state == AppState::Installed;
}

// Where installs are supported, a row stays at Checking until its install state has arrived,
// whatever the check found. Elsewhere that state is not waited for.
AppState app_state(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch, bool installs_supported) {
  if (installs_supported && !row.install_state_known) return AppState::Checking;
  // Only a found release costs more than a look at the row; its state is kept with the release.
  const bool found = known_release(row) != nullptr;
  const std::optional<KeptRowState>& kept = row.check.remembered_state();
  if (found && kept && still_holds(*kept, row, platform_os, platform_arch)) return kept->state;
  const model::ReleaseOutlook outlook = release_outlook(row, platform_os, platform_arch);
  const AppState state = model::app_state_from_versions(row.installed ? &*row.installed : nullptr, outlook);
  if (found) {
    // Every fact that still_holds reads must be written here, or an old value could pass for a
    // current one. Only installed_version may be left as it was, because it is not read for an app
    // that is not installed.
    KeptRowState& facts = row.check.remember_state();
    facts.platform_os = platform_os;
    facts.platform_arch = platform_arch;
    facts.app = row.app;
    facts.profile = row.profile;
    facts.installed = row.installed.has_value();
    if (row.installed) facts.installed_version = row.installed->version;
    facts.channel_blocked = channel_blocked(row);
    facts.state = state;
  }
  return state;
}

bool platform_asset_available(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  const model::Release* release = known_release(row);
  if (!release || release->assets.empty()) return false;
  // Once the channel has answered, its word alone decides and no asset is looked for. With blocked
  // at 0 this is true even if platform_asset would return null.
  if (row.channel_builds) return row.channel_builds->blocked == 0;
  return platform_asset(row, platform_os, platform_arch) != nullptr;
}

}  // namespace tolvane::ui
