#pragma once
// One install, update or uninstall on a job thread: the verified download of the installer, the
// installer run, and the removal of an app the way it was installed.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "native/install/install_build.h"
#include "native/install/install_env.h"
#include "native/install/install_process.h"
#include "native/install/installed_detection.h"
#include "native/install/msi_runs.h"
#include "base/result.h"
#include "native/install/ostrel_install.h"

namespace tolvane::native {

// The signed-channel checks of an install in catalog mode. An empty check refuses the install
// with kDownloadChannelUnavailable.
struct ChannelChecks {
  ChannelBuildLookup resolve_build;
  // The build against the repository state and the machine, for an install into `install_dir`.
  std::function<Result<void>(const InstallBuild& build, const std::filesystem::path& install_dir)> check_build;
  // The downloaded file against the build's authorized entry.
  std::function<Result<void>(const InstallBuild& build, const std::filesystem::path& file)> authorize;
};

// The installer-manager product's own install and removal, used for the app "ostrel" in catalog
// mode.
struct OstrelInstaller {
  // Stands in for the launcher's own Ostrel install when set; empty: the launcher's install over
  // `view` and `run` (the download check for the folder of the installed program, else the
  // downloads folder, the verified download, its check, the check again, the installer run, and
  // the installer removed unless installers are kept).
  std::function<Result<void>(const ProfileApp& app, const Release& release, const InstallBuild& build,
                             const std::optional<InstalledApp>& installed, const InstallEnv& env)>
      install;
  // Empty: "{} can't be removed from here".
  std::function<Result<void>(const InstalledApp& installed)> uninstall;
  OstrelChannelView view = system_ostrel_channel_view();  // the channel slot, repository blocks, free space
  std::function<Result<void>(const std::filesystem::path& installer)> run = run_ostrel_installer;
};

// Everything the install code reaches outside itself; tests hand in their own.
struct InstallSystem {
  std::shared_ptr<const platform::Registry> registry;  // the Uninstall and App Paths keys
  MsiRuntime msi;                                      // its detection is filled from `registry`
  std::function<bool(std::string_view location)> is_running = [](std::string_view l) { return native::is_running(l); };
  ChannelChecks channel;
  OstrelInstaller ostrel;
  std::function<std::optional<InstalledApp>(const ProfileApp& app)> detect_ostrel;
  // The advice for an app installed outside the launcher; empty: none.
  std::function<std::optional<std::string>(const ProfileApp& app, const InstalledApp& installed)> outside_install_notice;
  // The folder a new install goes to (catalog-mode checks); empty: the data root's "Programs".
  std::function<std::filesystem::path(const ProfileApp& app, PackageKind kind,
                                      const std::optional<InstalledApp>& installed, const std::filesystem::path& data)>
      default_install_dir;

  // The detection sources over `registry`, with the Ostrel detection.
  DetectionSources detection() const;
};

// This computer's registry, processes and environment, with the channel, Ostrel and per-app
// helpers of the rest of the program.
InstallSystem system_install_system();

// The downloads folder of the context: cache/"downloads".
std::filesystem::path install_downloads_dir(const InstallContext& context);

// The verified installer of `build` in the downloads folder: the digest from the build, else from
// the release's "SHA256SUMS.txt". Errors pass through from the download ("paused", "cancelled").
Result<std::filesystem::path> verify_and_download(const std::vector<Asset>& assets, const InstallBuild& build,
                                                  const InstallEnv& env);

// Downloads, checks and runs the installer of `build`; success leaves no install record.
Result<void> install_app(const ProfileApp& app, const Release& release, const InstallBuild& build, PackageKind kind,
                         const std::optional<InstalledApp>& installed, const InstallEnv& env,
                         const InstallSystem& system);

// Removes the app the way it was installed (only Windows Installer products can be removed here).
Result<void> uninstall_app(const ProfileApp& app, const InstalledApp& installed, const JobControl& control,
                           const ProgressCallback& progress, const InstallSystem& system);

// Removes `file` unless `keep`; a failed removal is ignored.
void remove_installer_unless_kept(bool keep, const std::filesystem::path& file);

}  // namespace tolvane::native
