#pragma once
// The signed-channel side of an install in catalog mode: the build the channel lists for the app,
// the check of that build before the download and before the installer runs, and the check of the
// downloaded file.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "model/release.h"
#include "native/jobs/install_build.h"

namespace tolvane::native {

class KesChannel;

class InstallChannel {
 public:
  virtual ~InstallChannel() = default;

  virtual std::optional<InstallBuild> resolve_build(std::string_view app_id, const model::Release& release) = 0;
  // The build against the repository state and the machine, for an install into `install_dir`.
  virtual Result<void> check_build(const InstallBuild& build, const std::filesystem::path& install_dir) = 0;
  // The downloaded file against the build's authorized entry.
  virtual Result<void> authorize(const InstallBuild& build, const std::filesystem::path& file) = 0;
};

// The checks of `channel` (which must outlive it), the Ostrel installer judged by its own channel.
std::shared_ptr<InstallChannel> signed_install_channel(KesChannel& channel);

// The channel's build lookup for the build choice; empty without a channel.
ChannelBuildLookup channel_build_lookup(const std::shared_ptr<InstallChannel>& channel);

// check_channel_build and authorize_download on the process-wide channel, with the Ostrel
// install's own checks.
Result<void> check_channel_build(const model::Asset& build, const std::filesystem::path& install_folder);
Result<void> authorize_download(const model::Asset& build, const std::filesystem::path& file);

}  // namespace tolvane::native
