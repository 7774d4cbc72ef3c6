/*
 * Splits asset file names of the form app-version-system-architecture plus a package ending into
 * their parts, and picks from a release the asset that suits a computer. Both public entry points
 * for assets go through name_parts, so they accept exactly the same names. Inside, the parts are
 * only views into the asset name and the list of app names; text is copied when a classified name
 * is handed out. Choosing then compares those parts with a ranked list of platform names for the
 * host.
 */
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
// The order is the preference: 64-bit Windows also runs 32-bit programs, so an x86 build serves
// when no x64 build of that package kind exists.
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
  // An empty span means that no build suits the host, and choose_asset then finds nothing. The
  // spans view namespace-scope constants, so they stay valid after the return.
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
  // Without this check, back() below would read from an empty view, which is undefined.
  if (name.empty()) return std::nullopt;
  // An ending whose last byte differs is ruled out without a comparison.
  for (const Suffix& suffix : kPackageSuffixes) {
    // The hyphen of "-portable.zip" is part of the ending, so cutting it off leaves a stem that
    // ends with the architecture. A plain ".zip" matches no entry.
    if (suffix.text.back() == name.back() && name.ends_with(suffix.text)) return suffix;
  }
  return std::nullopt;
}

// An asset file name's parts, viewing the name and the accepted app name it begins with.
struct NameParts {
  std::string_view app;
  std::string_view version;
  std::string_view os;
  std::string_view arch;
  PackageKind kind = PackageKind::Msi;

  // Whether the system and architecture read `platform` ("windows-x64").
  bool on(std::string_view platform) const {
    // The length test must come first: it proves that os.size() is a valid index into platform.
    // For "windows" and "x64" it asks for 7 + 1 + 3 = 11 bytes, and no joined string has to be
    // built.
    return platform.size() == os.size() + 1 + arch.size() && platform.starts_with(os) && platform[os.size()] == '-' &&
           platform.ends_with(arch);
  }
};

// Takes the architecture and system from the right, because the version may itself hold hyphens:
// with the app name "photo", "photo-1.2.0-beta-windows-x64.msi" gives version "1.2.0-beta", system
// "windows" and architecture "x64". The last two are not checked against known platforms and may
// even be empty.
std::optional<NameParts> name_parts(std::string_view name, std::span<const std::string> app_names) {
  const std::optional<Suffix> suffix = package_suffix(name);
  if (!suffix) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - suffix->text.size());

  for (const std::string& app : app_names) {
    // The size test keeps the index in range, and the hyphen test stops "photo" from matching
    // "photos-1.0.0-linux-x86_64".
    if (stem.size() <= app.size() || !stem.starts_with(app) || stem[app.size()] != '-') continue;
    const std::string_view rest = stem.substr(app.size() + 1);
    const std::size_t last = rest.rfind('-');
    // A hyphen at position 0 has nothing before it; last - 1 would wrap round and find the same
    // hyphen again.
    const std::size_t before_last =
        last == 0 || last == std::string_view::npos ? std::string_view::npos : rest.rfind('-', last - 1);
    // Too few parts after this app name ends the search; later app names are not tried.
    if (before_last == std::string_view::npos) return std::nullopt;

    const std::string_view version = rest.substr(0, before_last);
    // The digit test is stricter than is_version, which would accept a leading "v" or white space.
    // It also lets a longer app name have its turn: for "photo-pro-1.0.0-linux-x86_64", the app
    // name "photo" leaves "pro-1.0.0", so the search goes on.
    if (version.empty() || !is_ascii_digit(version.front()) || !is_version(version)) continue;
    return NameParts{app, version, rest.substr(before_last + 1, last - before_last - 1), rest.substr(last + 1),
                     suffix->kind};
  }
  return std::nullopt;
}

}  // namespace

std::optional<AssetName> classify_asset_name(std::string_view name, std::span<const std::string> app_names) {
  const std::optional<NameParts> parts = name_parts(name, app_names);
  if (!parts) return std::nullopt;
  AssetName result;
  result.app = std::string(parts->app);
  result.version = std::string(parts->version);
  result.platform = std::string(parts->os) + '-' + std::string(parts->arch);
  result.kind = parts->kind;
  return result;
}

// The order of kinds outranks the order of platforms, and the release's own order decides last. On
// Windows for Arm64 with Msi before PortableZip, an x86 installer therefore beats an arm64
// portable archive.
std::optional<AssetChoice> choose_asset(const Release& release, std::span<const std::string> app_names,
                                        HostPlatform host, std::span<const PackageKind> kinds) {
  if (kinds.empty()) return std::nullopt;
  // Most releases name a handful of assets: their parts stay on the stack.
  constexpr std::size_t kKept = 16;
  std::array<std::pair<const Asset*, NameParts>, kKept> kept;
  std::vector<std::pair<const Asset*, NameParts>> more;
  std::size_t count = 0;
  for (const Asset& asset : release.assets) {
    if (auto parsed = name_parts(asset.name, app_names)) {
      if (count < kKept) {
        kept[count] = {&asset, *parsed};
      } else {
        // Runs once, at the seventeenth readable name: the sixteen kept entries move over first,
        // so the vector holds them all in release order.
        if (more.empty()) more.assign(kept.begin(), kept.end());
        more.emplace_back(&asset, *parsed);
      }
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  const std::span<const std::pair<const Asset*, NameParts>> named =
      count <= kKept ? std::span<const std::pair<const Asset*, NameParts>>(kept.data(), count)
                     : std::span<const std::pair<const Asset*, NameParts>>(more);

  for (const PackageKind kind : kinds) {
    for (const std::string_view platform : platform_names(host)) {
      for (const auto& [asset, parsed] : named) {
        if (parsed.kind == kind && parsed.on(platform)) return AssetChoice{asset, kind};
      }
    }
  }
  return std::nullopt;
}

std::string_view host_os_name(HostOs os) {
  switch (os) {
    case HostOs::Windows:
      return "Windows";
    case HostOs::MacOs:
      return "macOS";
    case HostOs::Linux:
      return "Linux";
    case HostOs::FreeBsd:
      return "FreeBSD";
    // Ends in the empty view below, so callers must expect a name without text.
    case HostOs::Unsupported:
      break;
  }
  return {};
}

std::string_view host_arch_name(HostArch arch) {
  switch (arch) {
    case HostArch::X64:
      return "x64";
    case HostArch::X86:
      return "x86";
    case HostArch::Arm64:
      return "ARM64";
    case HostArch::RiscV:
      return "RISC-V";
  }
  return {};
}

}  // namespace tolvane::model
