/*
 * Puts the detection and download state functions behind the InstalledPrograms interface. The
 * class holds nothing but the shared InstallSystem and asks it for detection sources or a channel
 * lookup at each call, so it has no results of its own that could go stale.
 */
#include "native/install/installed_programs.h"

#include <utility>

#include "native/install/install_app.h"

namespace tolvane::native {

namespace {

class SystemInstalledPrograms final : public InstalledPrograms {
 public:
  explicit SystemInstalledPrograms(std::shared_ptr<const InstallSystem> system) : system_(std::move(system)) {}

  std::optional<model::InstalledApp> detect(const model::BrandProfile& profile, const model::ProfileApp& app,
                                            const model::Manifest& manifest) override {
    return detect_installed_version(profile, app, manifest, system_->detection());
  }

  ExpectedDownload expected_download(const model::BrandProfile& profile, const model::ProfileApp& app,
                                     BackendState& state, const UserDirs& dirs, model::HostPlatform host,
                                     std::span<const model::PackageKind> preferred) override {
    // The native qualifier is needed here: inside the class the plain name finds this member,
    // which hides the free function with the same name.
    return native::expected_download(profile, app, state, dirs, host, preferred,
                                     channel_build_lookup(system_->channel));
  }

  void report_download_state(const model::BrandProfile& profile, const model::ProfileApp& app, BackendState& state,
                             const UserDirs& dirs, model::HostPlatform host,
                             std::span<const model::PackageKind> preferred) override {
    native::report_download_state(profile, app, state, dirs, host, preferred, channel_build_lookup(system_->channel));
  }

 private:
  std::shared_ptr<const InstallSystem> system_;
};

}  // namespace

// The returned object shares ownership of the system, so the caller may drop its own pointer.
std::shared_ptr<InstalledPrograms> system_installed_programs(std::shared_ptr<const InstallSystem> system) {
  return std::make_shared<SystemInstalledPrograms>(std::move(system));
}

}  // namespace tolvane::native
