#pragma once
// The installer-manager product's own install and removal, used for the app "ostrel" in catalog
// mode instead of a Windows Installer run.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/result.h"
#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "native/install/install_env.h"
#include "native/install/ostrel_install.h"
#include "native/jobs/install_build.h"

namespace tolvane::native {

class OstrelInstaller {
 public:
  virtual ~OstrelInstaller() = default;

  virtual Result<void> install(const model::ProfileApp& app, const model::Release& release, const InstallBuild& build,
                               const std::optional<model::InstalledApp>& installed, const InstallEnv& env) = 0;
  virtual Result<void> uninstall(const model::InstalledApp& installed) = 0;
};

// The launcher's own Ostrel install over `view` and `run`: the download check for the folder of
// the installed program (else the downloads folder), the verified download, its check, the check
// again, the installer run, and the installer removed unless installers are kept. Removal runs
// the installed program's uninstaller.
std::shared_ptr<OstrelInstaller> launcher_ostrel_installer(
    OstrelChannelView view = system_ostrel_channel_view(),
    std::function<Result<void>(const std::filesystem::path& installer)> run = run_ostrel_installer);

}  // namespace tolvane::native
