#pragma once
// Which file an app would install on this computer, where its download lies, and the report of
// the partial and finished downloads to the window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "native/jobs/backend_state.h"
#include "native/store/store.h"

namespace tolvane::native {

// The installer file chosen for an app and its package kind.
struct InstallBuild {
  model::Asset asset;  // size 0 when the source does not give it
  model::PackageKind kind = model::PackageKind::Msi;

  friend bool operator==(const InstallBuild&, const InstallBuild&) = default;
};

// "Installer (.msi)", "Portable (.zip)", ...: the text a package kind is shown under.
std::string_view package_kind_label(model::PackageKind kind);

// The signed channel's build of an app for this computer, used in catalog mode; none when the
// channel has nothing for it. Empty: catalog mode has no builds.
using ChannelBuildLookup =
    std::function<std::optional<InstallBuild>(std::string_view app_id, const model::Release& release)>;

// The package kinds to try, in order. Every answer holds Msi, the one kind this platform installs.
std::vector<model::PackageKind> install_kinds(const std::optional<model::InstalledApp>& installed,
                                              const std::optional<model::Record>& record,
                                              std::span<const model::PackageKind> preferred);

// The build of `release` for `host`: the channel's when `profile` is in catalog mode, else the first
// fitting asset in kind order; none when there is nothing for this computer.
std::optional<InstallBuild> resolve_install_build(const model::BrandProfile& profile, const model::ProfileApp& app,
                                                  const model::Release& release, model::HostPlatform host,
                                                  std::span<const model::PackageKind> preferred,
                                                  const std::optional<model::InstalledApp>& installed,
                                                  const std::optional<model::Record>& record,
                                                  const ChannelBuildLookup& channel_build);

// The finished download's path in "downloads" and its expected size, from the app's latest
// release, detected installation and manifest record; none when nothing would be downloaded
// (no release, unsupported host, no build, or a file name that is unsafe in the downloads folder).
std::optional<std::pair<std::filesystem::path, std::uint64_t>> expected_download(
    const model::BrandProfile& profile, const model::ProfileApp& app, BackendState& state, const UserDirs& dirs,
    model::HostPlatform host, std::span<const model::PackageKind> preferred, const ChannelBuildLookup& channel_build);

// Pushes PartialDownload (the partial file's length and the expected size, when a partial file
// exists) and then DownloadReady (the finished file has exactly the expected size), always both.
void report_download_state(const model::BrandProfile& profile, const model::ProfileApp& app, BackendState& state,
                           const UserDirs& dirs, model::HostPlatform host,
                           std::span<const model::PackageKind> preferred, const ChannelBuildLookup& channel_build);

}  // namespace tolvane::native
