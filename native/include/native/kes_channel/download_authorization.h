#pragma once
// The gate of every channel install: before the download, is the build still listed by a valid
// index, does its repository still allow it, can this machine run it (check_channel_build); after
// the download, is the file on disk exactly the authorized one (authorize_download). Both succeed
// when the build may go ahead, else fail with the one text the job shows the user.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "feed/feed_error.h"
#include "feed/requirement_findings.h"
#include "model/release.h"
#include "native/kes_channel/kes_channel.h"

namespace tolvane::native {

inline constexpr std::string_view kDownloadChannelUnavailable = "Download channel unavailable / قناة التنزيل غير متاحة";
inline constexpr std::string_view kUnsupportedInstaller = "Unsupported installer / مثبّت غير مدعوم";
inline constexpr std::string_view kNoCompatibleBuild = "No compatible build / لا يوجد إصدار متوافق";
// Refuses an Ostrel installer when no Ostrel check was handed in.
inline constexpr std::string_view kOstrelDownloadNotAuthorized = "Ostrel download not authorized";

// "{en} / {ar}" of each finding, in order.
std::vector<std::string> finding_lines(const std::vector<feed::RequirementFinding>& findings);

// The checks of the Ostrel installer, which its own channel judges instead. Each succeeds when
// the installer may go ahead, else fails with the text to show.
struct OstrelInstallerChecks {
  // Before the download: (installer, install folder).
  std::function<Result<void>(const model::Asset&, const std::filesystem::path&)> resolve_download;
  // After it: (installer, downloaded file).
  std::function<Result<void>(const model::Asset&, const std::filesystem::path&)> verify_installer;
};

// Before the download, and again just before the installer starts. `install_folder` is where the
// app goes; its volume is the one measured for free space.
Result<void> check_channel_build(KesChannel& channel, const model::Asset& build,
                                 const std::filesystem::path& install_folder, const OstrelInstallerChecks& ostrel = {});
// After the download: the file must have the size and SHA-256 of the build's channel entry.
Result<void> authorize_download(KesChannel& channel, const model::Asset& build, const std::filesystem::path& file,
                                const OstrelInstallerChecks& ostrel = {});

}  // namespace tolvane::native
