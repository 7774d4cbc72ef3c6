/*
 * Maps an install origin to its display label and to whether a running check exists for it.
 */
#include "model/installed_app.h"

#include <array>

namespace tolvane::model {

std::optional<std::string_view> origin_label(InstallOrigin origin) {
  switch (origin) {
    case InstallOrigin::Launcher:
      return "Tolvane";
    case InstallOrigin::ApplicationsFolder:
      return "Applications folder";
    // Deliberately has no label, so callers must handle an empty result.
    case InstallOrigin::WindowsInstaller:
      return std::nullopt;
    case InstallOrigin::DebianPackage:
      return "Debian package";
    case InstallOrigin::RpmPackage:
      return "RPM package";
    case InstallOrigin::ArchPackage:
      return "Arch package (AUR)";
    case InstallOrigin::Flatpak:
      return "Flatpak";
    case InstallOrigin::AppImage:
      return "AppImage";
    case InstallOrigin::SystemBinary:
      return "System binary";
  }
  // Reached only by a value outside the cases above; leaving out a default lets compilers warn
  // about an unhandled enumerator.
  return std::nullopt;
}

bool has_running_check(InstallOrigin origin) {
  switch (origin) {
    case InstallOrigin::Launcher:
    case InstallOrigin::ApplicationsFolder:
    case InstallOrigin::WindowsInstaller:
    case InstallOrigin::AppImage:
      return true;
    // A new origin gets false until it is listed above.
    default:
      return false;
  }
}

}  // namespace tolvane::model
