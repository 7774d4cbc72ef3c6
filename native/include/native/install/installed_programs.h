#pragma once
// What the backend asks about installed programs and kept downloads: the app's installation, the
// file a finished download of it would be, and the download state the window shows.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "native/jobs/backend_state.h"
#include "native/store/store.h"

namespace tolvane::native {

struct InstallSystem;

// The kept download of an app: its path in "downloads" and its expected size.
using ExpectedDownload = std::optional<std::pair<std::filesystem::path, std::uint64_t>>;

class InstalledPrograms {
 public:
  virtual ~InstalledPrograms() = default;

  // Each answer holds for `profile`, the profile of the job that asks, to which `app` belongs.
  virtual std::optional<model::InstalledApp> detect(const model::BrandProfile& profile, const model::ProfileApp& app,
                                                    const model::Manifest& manifest) = 0;
  virtual ExpectedDownload expected_download(const model::BrandProfile& profile, const model::ProfileApp& app,
                                             BackendState& state, const UserDirs& dirs, model::HostPlatform host,
                                             std::span<const model::PackageKind> preferred) = 0;
  // Pushes PartialDownload, then DownloadReady, for the app.
  virtual void report_download_state(const model::BrandProfile& profile, const model::ProfileApp& app,
                                     BackendState& state, const UserDirs& dirs, model::HostPlatform host,
                                     std::span<const model::PackageKind> preferred) = 0;
};

// Detection over the system's registry and Ostrel detection, builds from its channel lookup.
std::shared_ptr<InstalledPrograms> system_installed_programs(std::shared_ptr<const InstallSystem> system);

}  // namespace tolvane::native
