#pragma once
// The work of the neighbouring modules that the backend starts or calls: repositories, the signed
// channel, installed-program detection, download state, the shell and the launcher's own update.
// Start-up fills them with the program's own modules (program_backend_services); tests hand in
// small fakes. A service left empty is reported as not available, never as a success.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "feed/repository_list.h"
#include "native/app_helpers/app_helpers.h"
#include "model/asset_choice.h"
#include "native/backend/backend_events.h"
#include "native/backend/backend_state.h"
#include "model/brand_profile.h"
#include "native/http/http_agent.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "model/semver.h"
#include "native/store/store.h"
#include "base/result.h"

namespace tolvane::native {

struct OwnInstallation;
struct RepositoryRefresh;

// Everything one run of the launcher's own update owns.
struct LauncherUpdateJob {
  std::shared_ptr<const OwnInstallation> own_installation;
  HostPlatform platform;
  Release release;  // the newest launcher release
  std::shared_ptr<BackendState> state;
  std::shared_ptr<JobControl> control;  // registered under the launcher's id
  UserDirs dirs;
  std::optional<HttpAgent> http;
};

// The requirement findings of the build the signed channel chose for this machine.
struct ChannelFindings {
  std::vector<std::pair<std::string, std::string>> lines;  // English, Arabic
  bool blocked = false;
};

// The kept download of an app: its path in "downloads" and its expected size.
using ExpectedDownload = std::optional<std::pair<std::filesystem::path, std::uint64_t>>;

struct BackendServices {
  // Repositories.
  std::function<void(std::vector<feed::RepositoryConfig>)> set_repositories;
  std::function<void(const std::optional<HttpAgent>& agent, const std::filesystem::path& data_root, std::string url,
                     std::string public_key, const std::shared_ptr<BackendState>& state)>
      add_repository_job;
  // Refreshes every enabled repository; `installed` holds the ids that count as installed.
  std::function<std::shared_ptr<const RepositoryRefresh>(const HttpAgent& agent, const std::filesystem::path& data_root,
                                                         const std::unordered_set<std::string>& installed)>
      refresh_repositories;
  // False when the user replaced the repository list while this refresh ran.
  std::function<bool(const RepositoryRefresh& refresh)> repository_list_unchanged;
  // Makes the refresh's merged catalog the active profile; the error is meant for the user.
  std::function<Result<void>(const RepositoryRefresh& refresh)> install_repository_catalog;

  // The signed channel.
  std::function<void(const HttpAgent& agent)> refresh_channel;
  std::function<CheckOutcome(const ProfileApp& app)> channel_release;
  std::function<ChannelFindings(std::string_view app_id)> channel_builds;
  // The machine profile as compact JSON (probed once per process); none when it cannot be written.
  std::function<std::optional<std::string>()> machine_profile_json;

  // Installed programs and downloads.
  std::function<std::optional<InstalledApp>(const ProfileApp& app, const Manifest& manifest)> detect_installed_version;
  std::function<ExpectedDownload(const ProfileApp& app, BackendState& state, const UserDirs& dirs, HostPlatform host,
                                 std::span<const PackageKind> preferred)>
      expected_download;
  // Pushes PartialDownload, then DownloadReady, for the app.
  std::function<void(const ProfileApp& app, BackendState& state, const UserDirs& dirs, HostPlatform host,
                     std::span<const PackageKind> preferred)>
      report_download_state;

  // The shell: showing a file selected in the file manager, and starting installed apps.
  std::function<Result<void>(std::string_view path)> open_path;
  LaunchSeams launch;

  // The launcher itself.
  std::function<void(LauncherUpdateJob job)> self_update_job;
  std::function<std::optional<SemVer>()> current_version;
  // True when the launcher's update to this release was tried less than a day ago.
  std::function<bool(const std::filesystem::path& data_dir, const Release& release)> self_update_recently_attempted;
};

}  // namespace tolvane::native
