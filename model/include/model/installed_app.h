#pragma once
// The detected installation of an app, and where it came from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/semver.h"

namespace tolvane::model {

// Who installed an app. On Windows detection gives only Launcher and WindowsInstaller; the other
// values belong to other systems and are still known to the rules that read them.
enum class InstallOrigin : std::uint8_t {
  Launcher = 0,            // installed by this launcher (installed.json holds its record)
  ApplicationsFolder = 1,  // an application bundle in an applications folder
  WindowsInstaller = 2,    // found in the Windows Uninstall entries
  DebianPackage = 3,
  RpmPackage = 4,
  ArchPackage = 5,
  Flatpak = 6,
  AppImage = 7,
  SystemBinary = 8,  // one of the system's own programs
};

struct InstalledApp {
  std::optional<SemVer> version;  // none when the installed version could not be read
  // The recorded install path, the executable a registry search found, or the app's display name
  // when the system records none.
  std::string location{};
  // The Uninstall subkey name (for Windows Installer products the product code); none for
  // installs made by this launcher.
  std::optional<std::string> package{};
  InstallOrigin origin = InstallOrigin::Launcher;

  friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

// The text shown for an origin; none for WindowsInstaller (absent, not empty).
std::optional<std::string_view> origin_label(InstallOrigin origin);

// Launcher, ApplicationsFolder, WindowsInstaller and AppImage: the program must not run while it
// is installed over or removed.
bool has_running_check(InstallOrigin origin);

}  // namespace tolvane::model
