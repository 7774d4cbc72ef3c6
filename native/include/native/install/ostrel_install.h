#pragma once
// Installing and removing the Ostrel installer manager: the checks that an installer may be
// downloaded and run (the exact installer of a fresh, verified Pendry channel, with room for it
// on the disk), the check of the downloaded file, and the runs of its installer and uninstaller.
// Ostrel's installer is a program of its own, not a Windows Installer package.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "native/install/install_env.h"
#include "native/kes_channel/download_authorization.h"

namespace tolvane::native {

// Whole MiB the asset needs on disk: its size divided by 1,048,576, rounded up.
std::uint64_t ostrel_needed_mib(const model::Asset& asset);

// Two installer assets are the same when name, address and size are equal and the digest is
// absent on both or equal on both (bytes compared exactly).
bool same_ostrel_asset(const model::Asset& a, const model::Asset& b);

// What the checks read of the Pendry channel, the repositories and the disk; tests hand in their own.
struct OstrelChannelView {
  // The installer asset of the channel slot's channel, when the slot holds one that has an
  // installer asset; `present` tells whether the slot holds a channel at all.
  struct Slot {
    bool present = false;
    std::optional<model::Asset> asset;
    // Why the channel is not fresh now ("{English} / {Arabic}"), none when it is.
    std::optional<std::string> stale_reason;
  };
  std::function<Slot()> slot;
  // Refused with the reason when the repository listing the product forbids installing now.
  std::function<Result<void>(std::string_view product_id)> block_reason;
  // Free whole MiB of the volume holding the folder, none when it cannot be measured.
  std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)> free_mib;
};

// The view of the running launcher.
OstrelChannelView system_ostrel_channel_view();

// True when the slot's channel has an installer asset equal to `asset`; freshness is not asked.
bool ostrel_build_matches(const model::Asset& asset, const OstrelChannelView& view);

// Whether `asset` may be downloaded into (and run from) `folder` now. Errors: a repository block
// reason, "Ostrel channel unavailable", the stale channel's message pair, "Ostrel download not
// authorized", "Not enough disk space / مساحة القرص غير كافية".
Result<void> resolve_ostrel_download(const model::Asset& asset, const std::filesystem::path& folder,
                                     const OstrelChannelView& view);
Result<void> resolve_ostrel_download(const model::Asset& asset, const std::filesystem::path& folder);

// The downloaded file against the authorised asset: the checks above for its folder, then its
// length and SHA-256. Errors besides those above: "Cannot inspect Ostrel installer", "Ostrel
// installer size mismatch", "Missing Ostrel checksum", the content check's message pair.
Result<void> verify_ostrel_installer(const model::Asset& asset, const std::filesystem::path& file,
                                     const OstrelChannelView& view);
Result<void> verify_ostrel_installer(const model::Asset& asset, const std::filesystem::path& file);

// The two checks above as the channel's gate takes them (resolve_ostrel_download,
// verify_ostrel_installer).
OstrelInstallerChecks system_ostrel_checks();

// Runs the program without arguments and console window and waits for it however long it takes.
// Errors: "Could not start Ostrel installer", "Ostrel installer did not complete" (any exit code
// but 0).
Result<void> run_ostrel_installer(const std::filesystem::path& program);

// Runs "uninstall.exe" of the folder that holds the installed Ostrel's executable (`location`).
// Errors: "Ostrel installation folder unavailable", "Ostrel uninstaller unavailable", and those of
// run_ostrel_installer.
Result<void> uninstall_ostrel(const model::InstalledApp& installed);

// The verified download of an installer of the release into the downloads folder; the file's path.
using OstrelDownload = std::function<Result<std::filesystem::path>(
    const std::vector<model::Asset>& release_assets, const model::Asset& installer, const InstallEnv& env)>;

// The steps of an Ostrel install after each other, the first error ending it: the download check
// for `check_folder`, the download, the check of the file, the download check again (the channel
// may have changed meanwhile), the Installing stage, the installer run.
Result<void> install_ostrel(
    const model::Release& release, const model::Asset& installer, const std::filesystem::path& check_folder,
    const InstallEnv& env, const OstrelDownload& download, const OstrelChannelView& view,
    const std::function<Result<void>(const std::filesystem::path&)>& run = run_ostrel_installer);

}  // namespace tolvane::native
