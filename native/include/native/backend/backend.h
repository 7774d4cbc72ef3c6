#pragma once
// The one object through which the window reaches everything native. Built once at start-up,
// it lives until the program ends; workers keep its shared state alive on their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "native/backend/backend_request.h"
#include "native/backend/backend_services.h"
#include "native/http/http_agent.h"
#include "native/install/install_job_runner.h"
#include "native/jobs/backend_state.h"
#include "native/runtime/backend_events.h"
#include "native/store/store.h"

namespace tolvane::native {

struct OwnInstallation;
class ReleaseSource;

// What the window may offer on this computer.
struct HostFacts {
  std::string label;  // the file manager's reveal action
  bool installs_supported = true;
  bool self_update_supported = false;

  friend bool operator==(const HostFacts&, const HostFacts&) = default;
};

// The reveal label, install support and self-update support of a platform; `installer_present`
// tells whether the Windows Installer can run here at all.
HostFacts host_facts(model::HostPlatform platform, bool own_installation_known, bool installer_present = true);

class Backend {
 public:
  struct Parts {
    UserDirs dirs;                                            // its keep_installers flag is dropped
    std::optional<HttpAgent> http;                            // none when TLS is unavailable
    std::shared_ptr<const OwnInstallation> own_installation;  // null: it cannot update itself
    std::shared_ptr<BackendState> state;
    std::shared_ptr<ReleaseSource> release_source;  // null without `http`
    model::HostPlatform platform;
    std::shared_ptr<InstallJobRunner> install_jobs;  // what request_job starts; null: none
    BackendServices services;                        // the neighbouring modules' work
    bool installer_present = true;                   // false: nothing can be installed here
  };

  explicit Backend(Parts parts);

  // The window's operations, in their fixed order.
  // Handles the request at once or starts a worker thread; never waits for the network. Results
  // come back as events.
  void submit(BackendRequest request);
  std::vector<BackendEvent> take_events();
  HostFacts reveal_label() const;
  std::pair<std::uint8_t, std::uint8_t> target_platform() const;
  std::uint64_t unix_now() const;

  // Checks every app for its latest release: the repository and signed-channel refresh in
  // catalog mode, the release-feed refresh otherwise. Skipped within 240 seconds of the last
  // completed refresh unless forced, and always while one runs.
  void refresh(bool force);

  // Starts the installed-app scan unless one runs.
  void start_startup_scan();

  // Starts an install or update (or an uninstall) of the active profile's app: nothing for an id
  // the profile does not know or an app that already has a job; a Notice while the launcher
  // restarts for its own update.
  void request_job(std::string_view app_id, bool uninstall, model::ProfileSnapshot profile = nullptr);

  const UserDirs& dirs() const { return dirs_; }
  const std::optional<HttpAgent>& http() const { return http_; }
  const std::shared_ptr<BackendState>& state() const { return state_; }
  const std::shared_ptr<ReleaseSource>& release_source() const { return release_source_; }
  model::HostPlatform platform() const { return platform_; }
  const BackendServices& services() const { return services_; }

 private:
  struct FeedCells;

  bool may_refresh(bool force);
  void refresh_release_feed(bool force);
  // Catalog mode: the catalog of the repositories' stored copies, installed on a worker.
  void show_cached_catalog();
  void launch(const std::string& app_id);
  void reveal(const std::string& app_id);
  void pause(const std::string& app_id);
  void cancel(const std::string& app_id);
  void update_launcher();
  void fetch_screenshots(const std::string& app_id);
  void set_install_preferences(request::SetInstallPreferences preferences);
  // Starts `body` on a worker; a thread the system refuses is logged and told to the window.
  bool start_job(std::function<void()> body, const std::string& what, const std::string& app_id);

  UserDirs dirs_;
  std::optional<HttpAgent> http_;
  std::shared_ptr<const OwnInstallation> own_installation_;
  std::shared_ptr<BackendState> state_;
  std::shared_ptr<ReleaseSource> release_source_;
  model::HostPlatform platform_;
  std::shared_ptr<InstallJobRunner> install_jobs_;
  BackendServices services_;
  bool installer_present_ = true;
  // The repository list the window sent last (window thread only); none before the first.
  std::optional<std::vector<feed::RepositoryConfig>> listed_repositories_;
  // The release-feed refresh's count of failed feed fetches and time of the last good one.
  std::shared_ptr<FeedCells> feed_cells_;
};

}  // namespace tolvane::native
