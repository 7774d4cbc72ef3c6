/*
 * Decides which build of an app to install and reports how far its download has got.
 * resolve_install_build asks the channel lookup or chooses an asset by host and by the kinds that
 * install_kinds allows. expected_download feeds it the stored release, installed app and record,
 * and turns the answer into a file path and size, which report_download_state compares with the
 * disk before it pushes two events. The state is read in separate steps, so its pieces need not
 * come from the same moment.
 */
#include "native/jobs/install_build.h"

#include <algorithm>
#include <system_error>

#include "model/sha256sums.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

// The package kinds this platform installs.
constexpr model::PackageKind kInstallable[] = {model::PackageKind::Msi};

bool installable(model::PackageKind kind) {
  return std::find(std::begin(kInstallable), std::end(kInstallable), kind) != std::end(kInstallable);
}

}  // namespace

std::string_view package_kind_label(model::PackageKind kind) {
  switch (kind) {
    case model::PackageKind::Msi:
      return "Installer (.msi)";
    case model::PackageKind::PortableZip:
      return "Portable (.zip)";
    case model::PackageKind::Dmg:
      return "Disk image (.dmg)";
    case model::PackageKind::AppImage:
      return "AppImage";
    case model::PackageKind::Deb:
      return "Debian package (.deb)";
    case model::PackageKind::Rpm:
      return "RPM package (.rpm)";
    case model::PackageKind::Flatpak:
      return "Flatpak bundle";
    case model::PackageKind::TarGz:
      return "Tarball (.tar.gz)";
  }
  // Reached only by a value that has no case above. Without a default label, compilers can warn
  // when a new kind lacks its case.
  return "unknown package";
}

std::vector<model::PackageKind> install_kinds(const std::optional<model::InstalledApp>& installed,
                                              const std::optional<model::Record>& record,
                                              std::span<const model::PackageKind> preferred) {
  // A program that the Windows Installer put there is updated by the same means, whatever kinds
  // are preferred.
  if (installed && installed->origin == model::InstallOrigin::WindowsInstaller) return {model::PackageKind::Msi};
  // A launcher install whose record needs root, or that has no record, falls through to the
  // preferred order below.
  if (installed && installed->origin == model::InstallOrigin::Launcher && record && !record->needs_root) {
    return {model::PackageKind::Msi};
  }
  std::vector<model::PackageKind> kinds;
  // Preferred kinds keep their order, those that can't be installed here drop out, and the missing
  // installable ones follow. With Msi as the only installable kind, a preference of Deb then Msi
  // gives just Msi, and so does an empty preference.
  for (const model::PackageKind kind : preferred) {
    if (installable(kind)) kinds.push_back(kind);
  }
  for (const model::PackageKind kind : kInstallable) {
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  return kinds;
}

std::optional<InstallBuild> resolve_install_build(const model::BrandProfile& profile, const model::ProfileApp& app,
                                                  const model::Release& release, model::HostPlatform host,
                                                  std::span<const model::PackageKind> preferred,
                                                  const std::optional<model::InstalledApp>& installed,
                                                  const std::optional<model::Record>& record,
                                                  const ChannelBuildLookup& channel_build) {
  // Here the lookup alone decides: without one there is no build, and the installed app, the
  // record and the preferred kinds play no part.
  if (profile.catalog_override) {
    if (!channel_build) return std::nullopt;
    return channel_build(app.id, release);
  }
  std::vector<std::string> names{app.id};
  names.insert(names.end(), app.aliases.begin(), app.aliases.end());
  const std::vector<model::PackageKind> kinds = install_kinds(installed, record, preferred);
  std::optional<model::AssetChoice> choice = model::choose_asset(release, names, host, kinds);
  if (!choice) return std::nullopt;
  return InstallBuild{*choice->asset, choice->kind};
}

std::optional<std::pair<fs::path, std::uint64_t>> expected_download(const model::BrandProfile& profile,
                                                                    const model::ProfileApp& app, BackendState& state,
                                                                    const UserDirs& dirs, model::HostPlatform host,
                                                                    std::span<const model::PackageKind> preferred,
                                                                    const ChannelBuildLookup& channel_build) {
  // Copies the release out, so the work below runs outside with() and a later change to the map
  // can't affect it.
  const std::optional<model::Release> release =
      state.releases.with([&](const auto& releases) -> std::optional<model::Release> {
        auto found = releases.find(app.id);
        if (found == releases.end()) return std::nullopt;
        return found->second;
      });
  if (!release) return std::nullopt;
  const std::optional<model::InstalledApp> installed = find_installed(state, app.id);
  const std::optional<model::Record> record = find_manifest_record(state, app.id);
  if (host.os == model::HostOs::Unsupported) return std::nullopt;
  const std::optional<InstallBuild> build =
      resolve_install_build(profile, app, *release, host, preferred, installed, record, channel_build);
  // The name comes from the build and becomes part of a local path, so one that isn't a safe file
  // name gives no expected download.
  if (!build || !model::is_safe_file_name(build->asset.name)) return std::nullopt;
  return std::pair{downloads_dir(dirs) / platform::utf8_path(build->asset.name), build->asset.size};
}

void report_download_state(const model::BrandProfile& profile, const model::ProfileApp& app, BackendState& state,
                           const UserDirs& dirs, model::HostPlatform host,
                           std::span<const model::PackageKind> preferred, const ChannelBuildLookup& channel_build) {
  const auto expected = expected_download(profile, app, state, dirs, host, preferred, channel_build);
  std::optional<event::PartialSize> partial;
  bool ready = false;
  if (expected) {
    if (std::optional<std::uint64_t> size = partial_download_size(expected->first, expected->second)) {
      partial = event::PartialSize{*size, expected->second};
    }
    std::error_code ec;
    const fs::file_status status = fs::status(expected->first, ec);
    // Ready means a regular file of exactly the expected size: with 1000 bytes expected, a file of
    // 999 isn't ready. A failed size query counts as not ready too.
    if (!ec && fs::is_regular_file(status)) {
      const std::uintmax_t length = fs::file_size(expected->first, ec);
      ready = !ec && length == expected->second;
    }
  }
  // Both events are pushed even when no download is expected, with an empty partial size and ready
  // as false, so a listener isn't left with the values of an earlier report.
  state.events.push(event::PartialDownload{partial, app.id});
  state.events.push(event::DownloadReady{app.id, ready});
}

}  // namespace tolvane::native
