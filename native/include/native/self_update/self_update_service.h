#pragma once
// The launcher's own update as the backend reaches it: the update job, the running version, and
// whether an update to a release was tried lately.

#include <filesystem>
#include <memory>
#include <optional>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/release.h"
#include "model/semver.h"
#include "native/http/http_agent.h"
#include "native/jobs/backend_state.h"
#include "native/store/store.h"

namespace tolvane::native {

struct OwnInstallation;

// Everything one run of the launcher's own update owns.
struct LauncherUpdateJob {
  std::shared_ptr<const OwnInstallation> own_installation;
  model::HostPlatform platform;
  model::Release release;  // the newest launcher release
  std::shared_ptr<BackendState> state;
  std::shared_ptr<JobControl> control;  // registered under the launcher's id
  UserDirs dirs;
  std::optional<HttpAgent> http;
  model::ProfileSnapshot profile;  // taken when the job was created
};

class SelfUpdateService {
 public:
  virtual ~SelfUpdateService() = default;

  // The worker body of the UpdateLauncher request.
  virtual void run(LauncherUpdateJob job) = 0;
  virtual std::optional<model::SemVer> current_version() = 0;
  // True when the launcher's update to this release was tried less than a day ago.
  virtual bool recently_attempted(const std::filesystem::path& data_dir, const model::Release& release) = 0;
};

// The update through the signed channel or the release feed, handed to PowerShell.
std::shared_ptr<SelfUpdateService> launcher_self_update();

}  // namespace tolvane::native
