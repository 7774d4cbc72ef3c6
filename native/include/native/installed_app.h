#pragma once
// The detected installation of an app.

#include <cstdint>
#include <optional>
#include <string>

#include "native/semver.h"

namespace tolvane::native {

// Who installed an app. On Windows the detection gives only Launcher and WindowsInstaller; the
// others belong to the shared data model.
enum class InstallOrigin : std::uint8_t {
  Launcher = 0,            // installed by this launcher and recorded in installed.json
  ApplicationsFolder = 1,  // an application bundle in an applications folder
  WindowsInstaller = 2,    // a program registered with Windows
  DebianPackage = 3,
  RpmPackage = 4,
  ArchPackage = 5,  // from the AUR
  Flatpak = 6,
  AppImage = 7,
  SystemBinary = 8,  // part of the system's own programs
};

struct InstalledApp {
  std::optional<SemVer> version;  // none when the installed version could not be read
  // Where the app is: the recorded install path, the path a registry search found, or the app's
  // display name when the system records none.
  std::string location;
  // The name the system's installer lists it under (a Windows Installer product code); none for
  // installs made by this launcher.
  std::optional<std::string> package;
  InstallOrigin origin = InstallOrigin::Launcher;

  friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

}  // namespace tolvane::native
