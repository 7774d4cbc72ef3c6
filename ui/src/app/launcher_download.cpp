#include "ui/app/launcher_download.h"

#include <array>

#include "model/asset_choice.h"
#include "model/brand_profile.h"

namespace tolvane::ui {

namespace {

using native::PackageKind;

constexpr std::array<PackageKind, 2> kWindowsKinds{PackageKind::Msi, PackageKind::PortableZip};
constexpr std::array<PackageKind, 1> kMacOsKinds{PackageKind::Dmg};
constexpr std::array<PackageKind, 2> kLinuxKinds{PackageKind::AppImage, PackageKind::Deb};
constexpr std::array<PackageKind, 1> kFreeBsdKinds{PackageKind::TarGz};

}  // namespace

std::span<const PackageKind> launcher_download_kinds(std::uint8_t os) {
  switch (static_cast<native::HostOs>(os)) {
    case native::HostOs::Windows:
      return kWindowsKinds;
    case native::HostOs::MacOs:
      return kMacOsKinds;
    case native::HostOs::Linux:
      return kLinuxKinds;
    case native::HostOs::FreeBsd:
      return kFreeBsdKinds;
    case native::HostOs::Unsupported:
      break;
  }
  return {};
}

std::string launcher_download_url(const native::Release& release, std::uint8_t os, std::uint8_t arch) {
  const std::span<const PackageKind> kinds = launcher_download_kinds(os);
  if (!kinds.empty()) {
    const std::array<std::string, 1> names{native::active_profile().launcher.id};
    const native::HostPlatform host{static_cast<native::HostOs>(os), static_cast<native::HostArch>(arch)};
    if (const auto choice = native::choose_asset(release, names, host, kinds)) return choice->asset->url;
  }
  return release.html_url;
}

}  // namespace tolvane::ui
