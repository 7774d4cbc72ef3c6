/*
 * Picks the sentence that tells the user how an app will be removed, going by where its
 * installation came from.
 */
#include "ui/views/dialogs/uninstall_model.h"

namespace tolvane::ui {

// The views refer to string literals and so stay valid; the dialog translates them.
std::string_view uninstall_sentence(const std::optional<model::InstalledApp>& installed) {
  constexpr std::string_view kGeneric = "The app will be removed. Your documents and settings stay.";
  if (!installed) return kGeneric;
  switch (installed->origin) {
    case model::InstallOrigin::DebianPackage:
    case model::InstallOrigin::RpmPackage:
    case model::InstallOrigin::ArchPackage:
      return "Your system's package manager will remove it, and may ask for your password. Your documents and "
             "settings stay.";
    case model::InstallOrigin::ApplicationsFolder:
      return "The app will be moved to the Trash. Your documents and settings stay.";
    case model::InstallOrigin::WindowsInstaller:
      return "Windows will remove it like any installed program. Your documents and settings stay.";
    // These origins are listed instead of using a default, so a compiler that warns about
    // unhandled enum values can point out a new one.
    case model::InstallOrigin::Launcher:
    case model::InstallOrigin::Flatpak:
    case model::InstallOrigin::AppImage:
    case model::InstallOrigin::SystemBinary:
      break;
  }
  return kGeneric;
}

}  // namespace tolvane::ui
