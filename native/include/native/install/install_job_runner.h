#pragma once
// The install, update and uninstall jobs as the backend starts them.

#include <memory>
#include <optional>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "native/http/http_agent.h"
#include "native/jobs/backend_state.h"
#include "native/store/store.h"

namespace tolvane::native {

// Everything one install, update or uninstall job owns.
struct InstallJob {
  std::shared_ptr<BackendState> state;
  UserDirs dirs;
  std::optional<HttpAgent> http;
  model::HostPlatform platform;
  InstallPreferences preferences;
  model::ProfileApp app;
  bool uninstall = false;
  std::shared_ptr<JobControl> control;
  model::ProfileSnapshot profile;  // the profile `app` was found in
};

class InstallJobRunner {
 public:
  virtual ~InstallJobRunner() = default;

  // The worker body of one job; it removes the job's `jobs` entry when it ends.
  virtual void run(InstallJob job) = 0;
};

}  // namespace tolvane::native
