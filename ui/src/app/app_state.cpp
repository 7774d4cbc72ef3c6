#include "ui/app/app_state.h"

#include <string>
#include <vector>

#include "model/asset_choice.h"
#include "model/brand_profile.h"

namespace tolvane::ui {
namespace {

using native::PackageKind;

native::ReleaseOutlook outlook_of(native::ReleaseOutlook::Kind kind) {
  native::ReleaseOutlook outlook;
  outlook.kind = kind;
  return outlook;
}

native::ReleaseOutlook release_outlook(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  using Kind = native::ReleaseOutlook::Kind;
  if (!row.check) return outlook_of(Kind::Checking);
  if (std::holds_alternative<native::CheckNotAvailable>(*row.check)) return outlook_of(Kind::NotAvailableHere);
  if (std::holds_alternative<native::CheckComingSoon>(*row.check)) return outlook_of(Kind::ComingSoon);
  const bool has_build = platform_asset_available(row, platform_os, platform_arch);
  // A catalog lists apps before they ship for every system: no download here means not yet.
  if (native::active_profile().catalog_override && !has_build && !build_blocked(row)) return outlook_of(Kind::ComingSoon);
  return {Kind::Known, has_build, known_release(row)->version};
}

}  // namespace

std::vector<PackageKind> default_package_kinds(native::HostOs os) {
  switch (os) {
    case native::HostOs::Windows: return {PackageKind::Msi, PackageKind::PortableZip};
    case native::HostOs::MacOs: return {PackageKind::Dmg};
    case native::HostOs::Linux:
      return {PackageKind::AppImage, PackageKind::Deb, PackageKind::Rpm, PackageKind::Flatpak, PackageKind::TarGz};
    case native::HostOs::FreeBsd: return {PackageKind::TarGz};
    case native::HostOs::Unsupported: break;
  }
  return {};
}

bool is_installed_state(AppState state) {
  return state == AppState::UpToDate || state == AppState::UpdateAvailable || state == AppState::Installed;
}

AppState app_state(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch, bool installs_supported) {
  if (installs_supported && !row.install_state_known) return AppState::Checking;
  const native::ReleaseOutlook outlook = release_outlook(row, platform_os, platform_arch);
  return native::app_state_from_versions(row.installed ? &*row.installed : nullptr, outlook);
}

bool platform_asset_available(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch) {
  const native::Release* release = known_release(row);
  if (!release || release->assets.empty()) return false;
  if (row.channel_builds) return row.channel_builds->blocked == 0;
  const auto os = static_cast<native::HostOs>(platform_os);
  if (os == native::HostOs::Unsupported) return false;
  std::vector<std::string> names{row.app->id};
  names.insert(names.end(), row.app->aliases.begin(), row.app->aliases.end());
  const std::vector<PackageKind> kinds = default_package_kinds(os);
  return native::choose_asset(*release, names, {os, static_cast<native::HostArch>(platform_arch)}, kinds).has_value();
}

}  // namespace tolvane::ui
