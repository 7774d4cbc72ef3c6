#pragma once
// Reading asset file names ("notes-1.4.0-windows-x64.msi") and choosing the download for a
// platform.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/release.h"

namespace tolvane::model {

enum class HostOs : std::uint8_t { Windows = 0, MacOs = 1, Linux = 2, FreeBsd = 3, Unsupported = 255 };
enum class HostArch : std::uint8_t { X64 = 0, X86 = 1, Arm64 = 2, RiscV = 3 };

// The platform to choose a download for: normally this computer, for listings any other.
struct HostPlatform {
  HostOs os = HostOs::Windows;
  HostArch arch = HostArch::X64;

  friend bool operator==(const HostPlatform&, const HostPlatform&) = default;
};

// The system's name as people read it: "Windows", "macOS", "Linux", "FreeBSD"; empty for an
// unsupported system or a value that names none.
std::string_view host_os_name(HostOs os);
// The architecture's name as people read it: "x64", "x86", "ARM64", "RISC-V"; empty for a value
// that names none.
std::string_view host_arch_name(HostArch arch);

// The parts of an asset file name: app name, "-", version, "-", system, "-", architecture, suffix.
struct AssetName {
  std::string app;       // the accepted app name the file name begins with
  std::string version;   // as written in the file name, not normalised
  std::string platform;  // system and architecture joined by "-", e.g. "windows-x64"
  PackageKind kind = PackageKind::Msi;

  friend bool operator==(const AssetName&, const AssetName&) = default;
};

// Reads `name` against the accepted app names, tried in order; none when it is no package of any
// of them (unknown suffix, missing parts, or a version that does not read or starts with no digit).
std::optional<AssetName> classify_asset_name(std::string_view name, std::span<const std::string> app_names);

// The chosen asset, pointing into the release it was chosen from, and the kind it was chosen as.
struct AssetChoice {
  const Asset* asset = nullptr;
  PackageKind kind = PackageKind::Msi;
};

// The asset of `release` to download on `host`: the first kind of `kinds` that has a match wins,
// then the platform names that suit the host in their order of preference, then release order.
// The result points into `release` and is valid while it lives unchanged.
std::optional<AssetChoice> choose_asset(const Release& release, std::span<const std::string> app_names,
                                        HostPlatform host, std::span<const PackageKind> kinds);

}  // namespace tolvane::model
