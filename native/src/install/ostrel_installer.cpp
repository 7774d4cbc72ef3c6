#include "native/install/ostrel_installer.h"

#include <utility>

#include "native/install/install_app.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

// The installer manager's own path: its channel checks around the verified download, then its
// installer; the installer is tidied away like any other once it ran. The space is measured where
// the program lives when it is installed, else where its installer is downloaded.
class LauncherOstrelInstaller final : public OstrelInstaller {
 public:
  LauncherOstrelInstaller(OstrelChannelView view, std::function<Result<void>(const fs::path&)> run)
      : view_(std::move(view)), run_(std::move(run)) {}

  Result<void> install(const model::ProfileApp&, const model::Release& release, const InstallBuild& build,
                       const std::optional<model::InstalledApp>& installed, const InstallEnv& env) override {
    fs::path check_folder = install_downloads_dir(env.context);
    if (installed) {
      const fs::path location = platform::utf8_path(installed->location);
      if (location.has_parent_path()) check_folder = location.parent_path();
    }
    std::optional<fs::path> downloaded;
    const OstrelDownload download = [&](const std::vector<model::Asset>& assets, const model::Asset& installer,
                                        const InstallEnv& download_env) -> Result<fs::path> {
      Result<fs::path> file = verify_and_download(assets, InstallBuild{installer, build.kind}, download_env);
      if (file) downloaded = *file;
      return file;
    };
    Result<void> result = install_ostrel(release, build.asset, check_folder, env, download, view_, run_);
    if (result && downloaded) remove_installer_unless_kept(env.context.keep_installers, *downloaded);
    return result;
  }

  Result<void> uninstall(const model::InstalledApp& installed) override { return uninstall_ostrel(installed); }

 private:
  OstrelChannelView view_;
  std::function<Result<void>(const fs::path&)> run_;
};

}  // namespace

std::shared_ptr<OstrelInstaller> launcher_ostrel_installer(OstrelChannelView view,
                                                           std::function<Result<void>(const fs::path&)> run) {
  return std::make_shared<LauncherOstrelInstaller>(std::move(view), std::move(run));
}

}  // namespace tolvane::native
