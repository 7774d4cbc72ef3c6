/*
 * Puts a KesChannel behind the InstallChannel interface, so that install code can find a release's
 * build, check it against the install folder and authorize the downloaded file without knowing the
 * channel. The free functions at the end do the last two steps on the channel from kes_channel().
 */
#include "native/install/install_channel.h"

#include <utility>

#include "native/install/ostrel_install.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/download_authorization.h"
#include "native/kes_channel/kes_channel.h"

namespace tolvane::native {

namespace {

class SignedInstallChannel final : public InstallChannel {
 public:
  // The channel is held by reference and must outlive this object. The checks are fetched once
  // here, while the free functions below fetch them on each call.
  explicit SignedInstallChannel(KesChannel& channel) : channel_(channel), ostrel_(system_ostrel_checks()) {}

  std::optional<InstallBuild> resolve_build(std::string_view app_id, const model::Release& release) override {
    return resolve_channel_build(channel_, app_id, release);
  }
  Result<void> check_build(const InstallBuild& build, const std::filesystem::path& install_dir) override {
    return check_channel_build(channel_, build.asset, install_dir, ostrel_);
  }
  Result<void> authorize(const InstallBuild& build, const std::filesystem::path& file) override {
    return authorize_download(channel_, build.asset, file, ostrel_);
  }

 private:
  KesChannel& channel_;
  OstrelInstallerChecks ostrel_;
};

}  // namespace

std::shared_ptr<InstallChannel> signed_install_channel(KesChannel& channel) {
  return std::make_shared<SignedInstallChannel>(channel);
}

ChannelBuildLookup channel_build_lookup(const std::shared_ptr<InstallChannel>& channel) {
  // An empty function stands for having no channel. Otherwise the lambda shares ownership, so the
  // channel lives at least as long as the lookup.
  if (!channel) return {};
  return [channel](std::string_view app_id, const model::Release& release) {
    return channel->resolve_build(app_id, release);
  };
}

Result<void> check_channel_build(const model::Asset& build, const std::filesystem::path& install_folder) {
  return check_channel_build(kes_channel(), build, install_folder, system_ostrel_checks());
}

Result<void> authorize_download(const model::Asset& build, const std::filesystem::path& file) {
  return authorize_download(kes_channel(), build, file, system_ostrel_checks());
}

}  // namespace tolvane::native
