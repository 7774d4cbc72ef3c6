/*
 * Plugs the install functions into a BackendServices by assigning four of its callables. Three of
 * them capture the shared InstallSystem by value, so it lives at least as long as those closures,
 * and they read its detection sources or build resolver when called, not when assigned. Opening a
 * path needs no system.
 */
#include "native/install/install_services.h"

#include <utility>

namespace tolvane::native {

void add_install_services(BackendServices& services, std::shared_ptr<const InstallSystem> system) {
  services.detect_installed_version = [system](const ProfileApp& app, const Manifest& manifest) {
    return detect_installed_version(app, manifest, system->detection());
  };
  services.expected_download = [system](const ProfileApp& app, BackendState& state, const UserDirs& dirs,
                                        HostPlatform host, std::span<const PackageKind> preferred) {
    return expected_download(app, state, dirs, host, preferred, system->channel.resolve_build);
  };
  services.report_download_state = [system](const ProfileApp& app, BackendState& state, const UserDirs& dirs,
                                            HostPlatform host, std::span<const PackageKind> preferred) {
    report_download_state(app, state, dirs, host, preferred, system->channel.resolve_build);
  };
  services.open_path = [](std::string_view path) { return open_path(path); };
}

}  // namespace tolvane::native
