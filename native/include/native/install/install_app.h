#pragma once
// One install, update or uninstall on a job thread: the verified download of the installer, the
// installer run, and the removal of an app the way it was installed.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "native/install/install_channel.h"
#include "native/install/install_env.h"
#include "native/install/install_process.h"
#include "native/install/installed_detection.h"
#include "native/install/msi_runs.h"
#include "native/install/ostrel_install.h"
#include "native/install/ostrel_installer.h"
#include "native/install/process_check.h"
#include "native/jobs/install_build.h"

namespace tolvane::native {

// Everything the install code reaches outside itself; tests hand in their own.
struct InstallSystem {
  std::shared_ptr<const platform::Registry> registry;                // the Uninstall and App Paths keys
  MsiRuntime msi;                                                    // its detection is filled from `registry`
  std::shared_ptr<ProcessCheck> processes = system_process_check();  // null: nothing counts as running
  // The catalog-mode checks; null refuses those installs with kDownloadChannelUnavailable.
  std::shared_ptr<InstallChannel> channel;
  // The app "ostrel" in catalog mode; null: "{name} can't be installed from here" and "... can't be
  // removed from here".
  std::shared_ptr<OstrelInstaller> ostrel;
  std::function<std::optional<model::InstalledApp>(const model::ProfileApp& app)> detect_ostrel;
  // The advice for an app of `profile` installed outside the launcher; empty: none.
  std::function<std::optional<std::string>(const model::BrandProfile& profile, const model::ProfileApp& app,
                                           const model::InstalledApp& installed)>
      outside_install_notice;
  // The folder a new install goes to (catalog-mode checks); empty: the data root's "Programs".
  std::function<std::filesystem::path(const model::ProfileApp& app, model::PackageKind kind,
                                      const std::optional<model::InstalledApp>& installed,
                                      const std::filesystem::path& data)>
      default_install_dir;

  // The detection sources over `registry`, with the Ostrel detection.
  DetectionSources detection() const;
};

// This computer's registry, processes and environment, with the process-wide channel, the
// launcher's Ostrel install and the per-app helpers of the rest of the program.
InstallSystem system_install_system();

// The downloads folder of the context: cache/"downloads".
std::filesystem::path install_downloads_dir(const InstallContext& context);

// The verified installer of `build` in the downloads folder: the digest from the build, else from
// the release's "SHA256SUMS.txt". Errors pass through from the download ("paused", "cancelled").
Result<std::filesystem::path> verify_and_download(const std::vector<model::Asset>& assets, const InstallBuild& build,
                                                  const InstallEnv& env);

// Downloads, checks and runs the installer of `build`; success leaves no install record. `profile`
// is the job's: in catalog mode the channel checks the build and the Ostrel product installs its
// own way.
Result<void> install_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                         const model::Release& release, const InstallBuild& build, model::PackageKind kind,
                         const std::optional<model::InstalledApp>& installed, const InstallEnv& env,
                         const InstallSystem& system);

// Removes the app the way it was installed (only Windows Installer products can be removed here).
Result<void> uninstall_app(const model::BrandProfile& profile, const model::ProfileApp& app,
                           const model::InstalledApp& installed, const JobControl& control,
                           const ProgressCallback& progress, const InstallSystem& system);

// Removes `file` unless `keep`; a failed removal is ignored.
void remove_installer_unless_kept(bool keep, const std::filesystem::path& file);

}  // namespace tolvane::native
