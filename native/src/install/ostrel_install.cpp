/*
 * Downloads, checks and runs one product's installer, and runs its uninstaller. The gate is
 * resolve_ostrel_download: the product must not be blocked, the channel slot must be present and
 * not stale, the asset must equal the slot's, and the free space, where known, must suffice.
 * install_ostrel passes this gate before the download, again within the verification and once more
 * just before the run, because the slot can change in between. OstrelChannelView carries the
 * callables that the gate asks, so one view serves a whole install.
 */
#include "native/install/ostrel_install.h"

#include <system_error>

#include <algorithm>
#include <limits>

#include "feed/feed_error.h"
#include "feed/machine_probe.h"
#include "feed/pendry_catalog.h"
#include "native/kes_backend/repository_block.h"
#include "native/kes_channel/download_authorization.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/kes_channel/verify_download.h"
#include "native/runtime/clock.h"
#include "platform/process.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMebibyte = 1048576;
constexpr std::string_view kOstrelProduct = "ostrel";

fs::path path_of(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A regular file itself, not a link to one, nor a folder.
bool is_plain_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return !ec && status.type() == fs::file_type::regular;
}

}  // namespace

// Rounds up to whole mebibytes: 1048576 bytes need 1 and 1048577 need 2. Adding the extra unit
// after the division can't overflow, even for a size near the 64-bit limit.
std::uint64_t ostrel_needed_mib(const model::Asset& asset) {
  return asset.size / kMebibyte + (asset.size % kMebibyte != 0 ? 1 : 0);
}

// Two assets that both lack a checksum compare equal here, so verify_ostrel_installer tests for
// the checksum itself.
bool same_ostrel_asset(const model::Asset& a, const model::Asset& b) {
  return a.name == b.name && a.url == b.url && a.size == b.size && a.sha256 == b.sha256;
}

OstrelChannelView system_ostrel_channel_view() {
  OstrelChannelView view;
  // Takes a fresh snapshot at each call, so a view that is kept for long still sees a refreshed or
  // emptied channel.
  view.slot = [] {
    OstrelChannelView::Slot slot;
    const std::optional<feed::OstrelChannel> channel = ostrel_channel_snapshot();
    if (!channel) return slot;
    slot.present = true;
    slot.asset = installer_file_name(*channel);
    const std::uint64_t now = unix_now();
    // The cap keeps the cast to signed seconds from turning a huge clock value negative.
    const auto seconds =
        static_cast<std::int64_t>(std::min<std::uint64_t>(now, std::numeric_limits<std::int64_t>::max()));
    if (const std::optional<feed::FeedError> failure = ostrel_channel_failure(*channel, seconds)) {
      slot.stale_reason = feed::bilingual_text(*failure);
    }
    return slot;
  };
  view.block_reason = [](std::string_view id) { return repository_block_reason(id); };
  view.free_mib = [](const fs::path& folder) { return feed::probe_requirements(folder).disk_free_mb; };
  return view;
}

bool ostrel_build_matches(const model::Asset& asset, const OstrelChannelView& view) {
  if (!view.slot) return false;
  // One copy of the slot serves the whole test, so a refresh in the middle can't mix two states.
  const OstrelChannelView::Slot slot = view.slot();
  return slot.present && slot.asset && same_ostrel_asset(*slot.asset, asset);
}

// The first failed check gives the message, so a blocked product reports its block even when the
// channel is down. An unset block_reason or free_mib leaves that check out, while an unset slot
// counts as an absent channel and fails.
Result<void> resolve_ostrel_download(const model::Asset& asset, const fs::path& folder, const OstrelChannelView& view) {
  if (view.block_reason) {
    if (Result<void> allowed = view.block_reason(kOstrelProduct); !allowed) return allowed;
  }
  const OstrelChannelView::Slot slot = view.slot ? view.slot() : OstrelChannelView::Slot{};
  if (!slot.present) return make_error("Ostrel channel unavailable");
  if (slot.stale_reason) return make_error(*slot.stale_reason);
  if (!slot.asset || !same_ostrel_asset(*slot.asset, asset)) return make_error("Ostrel download not authorized");
  if (view.free_mib) {
    const std::optional<std::uint64_t> free = view.free_mib(folder);
    // An unknown amount of free space passes. An exact fit does too: 80 needed with 80 free is
    // enough.
    if (free && ostrel_needed_mib(asset) > *free) return make_error("Not enough disk space / مساحة القرص غير كافية");
  }
  return {};
}

Result<void> resolve_ostrel_download(const model::Asset& asset, const fs::path& folder) {
  return resolve_ostrel_download(asset, folder, system_ostrel_channel_view());
}

// The size is compared before verify_downloaded_file is called, so a truncated file is refused
// early.
Result<void> verify_ostrel_installer(const model::Asset& asset, const fs::path& file, const OstrelChannelView& view) {
  // A bare file name has no parent, so the free space is then measured in the current folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (Result<void> allowed = resolve_ostrel_download(asset, folder, view); !allowed) return allowed;
  std::error_code ec;
  const std::uintmax_t length = fs::file_size(file, ec);
  if (ec) return make_error("Cannot inspect Ostrel installer");
  if (length != asset.size) return make_error("Ostrel installer size mismatch");
  // An asset without a checksum can still match the slot, so this test must come before the
  // dereference below.
  if (!asset.sha256) return make_error("Missing Ostrel checksum");
  if (std::optional<feed::FeedError> failed = verify_downloaded_file(asset.size, *asset.sha256, file)) {
    return make_error(feed::bilingual_text(*failed));
  }
  return {};
}

Result<void> verify_ostrel_installer(const model::Asset& asset, const fs::path& file) {
  return verify_ostrel_installer(asset, file, system_ostrel_channel_view());
}

OstrelInstallerChecks system_ostrel_checks() {
  OstrelInstallerChecks checks;
  checks.resolve_download = [](const model::Asset& build, const std::filesystem::path& folder) {
    return resolve_ostrel_download(build, folder);
  };
  checks.verify_installer = [](const model::Asset& build, const std::filesystem::path& file) {
    return verify_ostrel_installer(build, file);
  };
  return checks;
}

// Returns after the process has ended, because the result depends on its exit status.
// uninstall_ostrel uses it for the uninstaller as well.
Result<void> run_ostrel_installer(const fs::path& program) {
  platform::Command command;
  command.program = program;
  // The launcher has no console to show the installer's streams on.
  command.input = platform::InputMode::Null;
  command.output = platform::OutputMode::Null;
  command.error_output = platform::OutputMode::Null;
  Result<platform::ProcessOutcome> outcome = platform::run_process(command);
  if (!outcome) return make_error("Could not start Ostrel installer");
  if (!outcome->status.success()) return make_error("Ostrel installer did not complete");
  return {};
}

Result<void> uninstall_ostrel(const model::InstalledApp& installed) {
  const fs::path executable = path_of(installed.location);
  // A root is its own parent and is refused. So is a location without a folder, which would make
  // the uninstaller a relative name looked up in the current folder.
  if (!executable.has_parent_path() || executable.parent_path() == executable) {
    return make_error("Ostrel installation folder unavailable");
  }
  const fs::path uninstaller = executable.parent_path() / "uninstall.exe";
  if (!is_plain_file(uninstaller)) return make_error("Ostrel uninstaller unavailable");
  return run_ostrel_installer(uninstaller);
}

}  // namespace tolvane::native

namespace tolvane::native {

// An empty download is refused and an empty progress is skipped, but run is called untested and
// must be set. Any failure returns before the Installing stage is reported, so run gets only a
// file that passed the checks.
Result<void> install_ostrel(const model::Release& release, const model::Asset& installer, const fs::path& check_folder,
                            const InstallEnv& env, const OstrelDownload& download, const OstrelChannelView& view,
                            const std::function<Result<void>(const fs::path&)>& run) {
  if (Result<void> allowed = resolve_ostrel_download(installer, check_folder, view); !allowed) return allowed;
  if (!download) return make_error("Ostrel download not authorized");
  Result<fs::path> file = download(release.assets, installer, env);
  if (!file) return make_error(file.error());
  if (Result<void> verified = verify_ostrel_installer(installer, *file, view); !verified) return verified;
  // A refresh between the checks empties the slot; the verified file is then refused.
  if (Result<void> allowed = resolve_ostrel_download(installer, check_folder, view); !allowed) return allowed;
  if (env.progress) env.progress(DownloadProgress{ProgressStage::Installing, 0, 0});
  return run(*file);
}

}  // namespace tolvane::native
