#pragma once
// How the running launcher was installed, found once per run: a copy installed by its Windows
// Installer package, a portable copy, or (on other systems' builds) a disk image, an AppImage or a
// system package. No answer means this copy cannot update itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "model/brand_profile.h"
#include "model/release.h"
#include "platform/registry.h"

namespace tolvane::native {

struct OwnInstallation {
  enum class Kind : std::uint8_t { DiskImage, Msi, Portable, AppImage, SystemPackage };

  Kind kind = Kind::Msi;
  std::filesystem::path executable;                             // the running program, canonical when that succeeded
  model::PackageKind system_package = model::PackageKind::Deb;  // SystemPackage only: the kind it came as

  friend bool operator==(const OwnInstallation&, const OwnInstallation&) = default;
};

// The package kind a self-update of this installation must use.
model::PackageKind update_package_kind(const OwnInstallation& installation);

// A copy of the executable path every variant carries.
std::filesystem::path installation_executable_path(const OwnInstallation& installation);

// What the detection reads of the system; tests hand in their own.
struct InstallationLookup {
  std::function<Result<std::filesystem::path>()> executable;  // the running program as reported
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> canonical;
  std::function<bool(const std::filesystem::path&)> is_regular_file;  // links followed
  std::function<Result<std::filesystem::path>()> local_app_data;      // the known folder LocalAppData
  std::shared_ptr<const platform::Registry> registry;                 // null: no candidate from it
  std::string launcher_name;  // the launcher row's name, the last folder of the default place
};

// The lookups of this computer, with the launcher name of `profile`.
InstallationLookup system_installation_lookup(const model::BrandProfile& profile);

// Portable when "portable.txt" beside the executable is a file; Msi when the executable's folder
// is the registry's "InstallDir" (HKCU "Software\Kesmark\Tolvane") or {LocalAppData}\Programs\{the
// launcher's name}; none otherwise. Logs nothing; every failure on the way has a defined outcome.
std::optional<OwnInstallation> detect_install_location(const InstallationLookup& lookup);
std::optional<OwnInstallation> detect_install_location(const model::BrandProfile& profile);

// How a path text is read: the running system's rules, or explicitly Windows' or POSIX's.
enum class PathSyntax : std::uint8_t { Windows, Posix };
PathSyntax host_path_syntax();

// Whether two paths name the same place component by component: the prefix (drive letters
// without regard to case; long-path "\\?\", device "\\.\" and network prefixes by kind and
// text), the root, then every further component byte for byte. Repeated separators and "."
// components do not count; ".." is a component like any other (canonical paths have none).
bool same_path(std::string_view a, std::string_view b, PathSyntax syntax);
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tolvane::native
