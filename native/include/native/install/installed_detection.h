#pragma once
// Recognising the maker's apps that are installed on this computer: the Windows Uninstall
// entries of both registry views and of the current user, the App Paths keys and the Program
// Files folders; and the app's current installation from installed.json or from those entries.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "model/semver.h"
#include "native/http/proxy.h"
#include "platform/environment.h"
#include "platform/registry.h"

namespace tolvane::native {

// The publisher an Uninstall entry must name, byte for byte.
inline constexpr std::string_view kMakerPublisher = "Kesmark";

// What detection reads besides the file system.
struct DetectionSources {
  const platform::Registry* registry = nullptr;                              // none: no registered programs are found
  platform::EnvironmentLookup environment = platform::environment_variable;  // the Program Files variables
  // The Ostrel product's own detection in catalog mode; empty: it is never found.
  std::function<std::optional<model::InstalledApp>(const model::ProfileApp& app)> detect_ostrel;
};

// One Uninstall entry that belongs to an app.
struct InstalledProduct {
  std::string key_name;  // the subkey name; the product code for Windows Installer products
  std::optional<std::filesystem::path> executable;
  std::optional<model::SemVer> version;  // from DisplayVersion, read leniently

  friend bool operator==(const InstalledProduct&, const InstalledProduct&) = default;
};

// Every Uninstall entry of the app: HKLM 64-bit view, HKLM 32-bit view, then HKCU, each subkey
// name once (from its first place), then entries without a version first and the others from the
// highest version down, ties in discovery order. Never fails; empty when nothing is found.
std::vector<InstalledProduct> find_installed_products(const model::ProfileApp& app, const DetectionSources& sources);

// The first entry of find_installed_products as an installation of origin WindowsInstaller.
std::optional<model::InstalledApp> installed_product_version(const model::ProfileApp& app,
                                                             const DetectionSources& sources);

// folder/"{name}.exe" for `first` (when given), then for each of `further` in order.
std::vector<std::filesystem::path> exe_candidates(const std::filesystem::path& folder,
                                                  const std::optional<std::string>& first,
                                                  const std::vector<std::string>& further);

// The app's current installation: the Ostrel product's own detection while `profile` is in catalog
// mode; else the manifest record while its path exists (origin Launcher); else the registered
// programs.
std::optional<model::InstalledApp> detect_installed_version(const model::BrandProfile& profile,
                                                            const model::ProfileApp& app,
                                                            const model::Manifest& manifest,
                                                            const DetectionSources& sources);

}  // namespace tolvane::native
