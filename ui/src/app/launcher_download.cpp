/*
 * Finds the address from which the launcher itself can be downloaded for a given system and
 * processor. The system selects a list of package kinds, and the release's assets are searched for
 * one of those kinds under the launcher's id. When that yields nothing, the release's web page is
 * the answer.
 */
#include "ui/app/launcher_download.h"

#include <array>

#include "model/asset_choice.h"
#include "model/brand_profile.h"

namespace tolvane::ui {

namespace {

using model::PackageKind;

constexpr std::array<PackageKind, 2> kWindowsKinds{PackageKind::Msi, PackageKind::PortableZip};
constexpr std::array<PackageKind, 1> kMacOsKinds{PackageKind::Dmg};
constexpr std::array<PackageKind, 2> kLinuxKinds{PackageKind::AppImage, PackageKind::Deb};
constexpr std::array<PackageKind, 1> kFreeBsdKinds{PackageKind::TarGz};

}  // namespace

// The spans point at constants that live as long as the program, so callers may keep them. A
// number that matches no known system gives an empty span.
std::span<const PackageKind> launcher_download_kinds(std::uint8_t os) {
  switch (static_cast<model::HostOs>(os)) {
    case model::HostOs::Windows:
      return kWindowsKinds;
    case model::HostOs::MacOs:
      return kMacOsKinds;
    case model::HostOs::Linux:
      return kLinuxKinds;
    case model::HostOs::FreeBsd:
      return kFreeBsdKinds;
    case model::HostOs::Unsupported:
      break;
  }
  return {};
}

std::string launcher_download_url(const model::BrandProfile& profile, const model::Release& release, std::uint8_t os,
                                  std::uint8_t arch) {
  const std::span<const PackageKind> kinds = launcher_download_kinds(os);
  // With no kinds for the system the search is skipped and the page is returned.
  if (!kinds.empty()) {
    const std::array<std::string, 1> names{profile.launcher.id};
    const model::HostPlatform host{static_cast<model::HostOs>(os), static_cast<model::HostArch>(arch)};
    if (const auto choice = model::choose_asset(release, names, host, kinds)) return choice->asset->url;
  }
  return release.html_url;
}

}  // namespace tolvane::ui
