#pragma once
// Small operations around one app: starting it once installed, the folder a new install goes to,
// the advice for an app another package manager installed, and the platform this program runs on.
// (The loopback test of a local release-feed mirror is is_loopback_mirror_url in feed_refresh.h.)

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "native/app_helpers/shell.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace tolvane::native {

// Starts the installed app through `shell` and does not wait for it. Errors: "{name} isn't where
// it was installed ({location})" when the recorded program is gone, "Couldn't open {name}:
// {error}" when it cannot be started.
Result<void> launch_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                        const model::InstalledApp& installation, Shell& shell);

// The known folders default_install_dir names; an error falls back to the data root.
struct InstallFolders {
  std::function<Result<std::filesystem::path>()> local_app_data;
  std::function<Result<std::filesystem::path>()> profile;
};
InstallFolders system_install_folders();

// Where an install goes: the detected installation's location (an update stays where the app
// is), else a folder by package kind. The folder is only named, never created.
std::filesystem::path default_install_dir(const model::ProfileApp& app, model::PackageKind kind,
                                          const std::optional<model::InstalledApp>& installed,
                                          const std::filesystem::path& data_root,
                                          const InstallFolders& folders = system_install_folders());

// The advice shown instead of an install for an app the system's own programs or the AUR
// installed; none for every other origin and, while `profile` is in catalog mode, for the Ostrel
// product.
std::optional<std::string> outside_install_notice(
    const model::BrandProfile& profile, const model::ProfileApp& app, const model::InstalledApp& installation,
    const platform::EnvironmentLookup& environment = platform::environment_variable);

// This computer: always Windows; ARM64 when PROCESSOR_ARCHITEW6432 (or, when that is unset or not
// Unicode, PROCESSOR_ARCHITECTURE) is "arm64" in any letter case, else x64.
model::HostPlatform host_platform(const platform::EnvironmentLookup& environment = platform::environment_variable);

}  // namespace tolvane::native
