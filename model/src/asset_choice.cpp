#include "model/asset_choice.h"

#include <array>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "model/version.h"

namespace tolvane::model {
namespace {

struct Suffix {
  std::string_view text;
  PackageKind kind;
};

// Tested in this order, case-sensitively: "-portable.zip" must win over any shorter ending.
constexpr std::array<Suffix, 8> kPackageSuffixes{{
    {"-portable.zip", PackageKind::PortableZip},
    {".tar.gz", PackageKind::TarGz},
    {".msi", PackageKind::Msi},
    {".dmg", PackageKind::Dmg},
    {".AppImage", PackageKind::AppImage},
    {".deb", PackageKind::Deb},
    {".rpm", PackageKind::Rpm},
    {".flatpak", PackageKind::Flatpak},
}};

using namespace std::string_view_literals;
constexpr std::array kWindowsX64{"windows-x64"sv, "windows-x86"sv};
constexpr std::array kWindowsX86{"windows-x86"sv};
constexpr std::array kWindowsArm64{"windows-arm64"sv, "windows-x64"sv, "windows-x86"sv};
// A universal build first, then builds for Apple processors, then Intel builds.
constexpr std::array kMacosAny{"macos-universal"sv, "macos-aarch64"sv, "macos-arm64"sv, "macos-x86_64"sv};
constexpr std::array kLinuxX64{"linux-x86_64"sv};
constexpr std::array kLinuxArm64{"linux-aarch64"sv};
constexpr std::array kLinuxRiscv{"linux-riscv64"sv};
constexpr std::array kFreebsdX64{"freebsd-x86_64"sv};

// The platform names that suit `host`, most preferred first.
std::span<const std::string_view> platform_names(HostPlatform host) {
  switch (host.os) {
    case HostOs::Windows:
      switch (host.arch) {
        case HostArch::X64:
          return kWindowsX64;
        case HostArch::X86:
          return kWindowsX86;
        case HostArch::Arm64:
          return kWindowsArm64;
        case HostArch::RiscV:
          return {};
      }
      return {};
    case HostOs::MacOs:
      return kMacosAny;
    case HostOs::Linux:
      switch (host.arch) {
        case HostArch::X64:
          return kLinuxX64;
        case HostArch::Arm64:
          return kLinuxArm64;
        case HostArch::RiscV:
          return kLinuxRiscv;
        case HostArch::X86:
          return {};
      }
      return {};
    case HostOs::FreeBsd:
      return host.arch == HostArch::X64 ? std::span<const std::string_view>(kFreebsdX64)
                                        : std::span<const std::string_view>();
    case HostOs::Unsupported:
      return {};
  }
  return {};
}

std::optional<Suffix> package_suffix(std::string_view name) {
  for (const Suffix& suffix : kPackageSuffixes) {
    if (name.ends_with(suffix.text)) return suffix;
  }
  return std::nullopt;
}

}  // namespace

std::optional<AssetName> classify_asset_name(std::string_view name, std::span<const std::string> app_names) {
  const std::optional<Suffix> suffix = package_suffix(name);
  if (!suffix) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - suffix->text.size());

  for (const std::string& app : app_names) {
    if (stem.size() <= app.size() || !stem.starts_with(app) || stem[app.size()] != '-') continue;
    const std::string_view rest = stem.substr(app.size() + 1);
    const std::size_t last = rest.rfind('-');
    const std::size_t before_last =
        last == 0 || last == std::string_view::npos ? std::string_view::npos : rest.rfind('-', last - 1);
    // Too few parts after this app name ends the search; later app names are not tried.
    if (before_last == std::string_view::npos) return std::nullopt;

    const std::string_view version = rest.substr(0, before_last);
    const std::string_view os = rest.substr(before_last + 1, last - before_last - 1);
    const std::string_view arch = rest.substr(last + 1);
    if (version.empty() || !is_ascii_digit(version.front()) || !parse_version(version)) continue;

    AssetName result;
    result.app = app;
    result.version = std::string(version);
    result.platform = std::string(os) + '-' + std::string(arch);
    result.kind = suffix->kind;
    return result;
  }
  return std::nullopt;
}

std::optional<AssetChoice> choose_asset(const Release& release, std::span<const std::string> app_names,
                                        HostPlatform host, std::span<const PackageKind> kinds) {
  if (kinds.empty()) return std::nullopt;
  std::vector<std::pair<const Asset*, AssetName>> named;
  for (const Asset& asset : release.assets) {
    if (auto parsed = classify_asset_name(asset.name, app_names)) {
      named.emplace_back(&asset, std::move(*parsed));
    }
  }
  if (named.empty()) return std::nullopt;

  for (const PackageKind kind : kinds) {
    for (const std::string_view platform : platform_names(host)) {
      for (const auto& [asset, parsed] : named) {
        if (parsed.kind == kind && parsed.platform == platform) return AssetChoice{asset, kind};
      }
    }
  }
  return std::nullopt;
}

}  // namespace tolvane::model
