#pragma once
// What the window asks of the backend: one request per user action or schedule, handed to
// Backend::submit, which answers at once and reports back only through events.

#include <string>
#include <variant>
#include <vector>

#include "feed/repository_list.h"
#include "model/brand_profile.h"
#include "model/release.h"
#include "native/screenshots/download_cache_job.h"

namespace tolvane::native {

// The request variants, in their fixed order.
namespace request {

// Replaces the user's repository list (handled at once).
struct SetRepositories {
  std::vector<feed::RepositoryConfig> repositories;
};
// Fetches and checks a new repository; answered by RepositoryAdded.
struct AddRepository {
  std::string url;
  std::string public_key;
};
// Measures, opens or empties the downloads folder; answered by DownloadCacheState.
struct DownloadCache {
  DownloadCacheAction action = DownloadCacheAction::Inspect;
};
// Checks every app for its latest release; `force` ignores the 240-second rule.
struct Refresh {
  bool force = false;
};
// Detects what is installed again.
struct ScanInstalled {};
// Installs or updates the app. `profile` is the one the asker found the app in; without one the
// backend takes the profile in force when it creates the job.
struct Install {
  std::string app_id;
  model::ProfileSnapshot profile = nullptr;
};
struct Uninstall {
  std::string app_id;
  model::ProfileSnapshot profile = nullptr;
};
// Starts the installed app.
struct Launch {
  std::string app_id;
};
// Shows the installed app in the file manager.
struct Reveal {
  std::string app_id;
};
// Asks the app's running job to pause; a cancel already asked for stays.
struct Pause {
  std::string app_id;
};
// Asks the app's running job to stop; without a job, discards the app's kept download.
struct Cancel {
  std::string app_id;
};
// Installs the newest launcher release that a refresh found.
struct UpdateLauncher {};
// Fetches the pictures of the app's details page, once per run.
struct FetchScreenshots {
  std::string app_id;
};
// The user's install preferences; a change of `prereleases` forces a refresh.
struct SetInstallPreferences {
  std::vector<model::PackageKind> preferred_kinds;
  bool keep_installers = false;
  bool prereleases = false;
};

}  // namespace request

using BackendRequest = std::variant<request::SetRepositories, request::AddRepository, request::DownloadCache,
                                    request::Refresh, request::ScanInstalled, request::Install, request::Uninstall,
                                    request::Launch, request::Reveal, request::Pause, request::Cancel,
                                    request::UpdateLauncher, request::FetchScreenshots, request::SetInstallPreferences>;

}  // namespace tolvane::native
