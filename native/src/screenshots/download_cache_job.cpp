/*
 * Carries out one request on the download cache, to inspect, open or clear it, and reports the
 * outcome as a single event. Whatever the action, the folder is measured afterwards, so the size
 * sent back already reflects a clear.
 */
#include "native/screenshots/download_cache_job.h"

#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/path_text.h"
#include "platform/shell.h"

namespace tolvane::native {

namespace {

namespace fs = std::filesystem;

Result<void> open_folder(const DownloadCacheJob& job) {
  if (Result<void> checked = check_cache_dir(job.folder); !checked) return checked;
  std::error_code ec;
  fs::create_directories(job.folder, ec);
  if (ec) return make_error("Could not create the download cache (" + ec.message() + ").");
  // Checked again because the first check passes over missing folders, and those exist only now.
  if (Result<void> checked = check_cache_dir(job.folder); !checked) return checked;
  return job.open ? job.open(job.folder) : platform::open_for_user(platform::path_text(job.folder));
}

// Stops at the first failure, and files removed before it stay removed.
Result<void> clear_folder(const fs::path& folder) {
  Result<std::vector<CacheFileEntry>> listed = inspect_download_cache(folder);
  if (!listed) return make_error(listed.error());
  for (const CacheFileEntry& file : *listed) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file.path, ec);
    // Gone, or turned into a folder or a link since the listing: not ours to remove.
    if (status.type() == fs::file_type::not_found) continue;
    if (ec) return make_error("Could not inspect a cache file (" + ec.message() + ").");
    if (status.type() != fs::file_type::regular) continue;
    // remove returns false without an error when the file is already gone, which is fine here.
    if (!fs::remove(file.path, ec) && ec) return make_error("Could not clear a cache file (" + ec.message() + ").");
  }
  return {};
}

}  // namespace

std::uint64_t saturating_total(std::span<const CacheFileEntry> files) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  // Compares with the room left instead of adding first, since the sum could wrap: with 10 left, a
  // file of 25 gives the maximum.
  for (const CacheFileEntry& file : files) total = file.size > kMax - total ? kMax : total + file.size;
  return total;
}

void download_cache_job(const DownloadCacheJob& job) {
  event::DownloadCacheState answer;
  answer.folder = platform::path_text(job.folder);
  // Action and measurement both run inside this call, so clearing is decided on the same job list
  // that sets downloads_running.
  job.state->jobs.with([&](const auto& jobs) {
    answer.downloads_running = !jobs.empty();
    switch (job.action) {
      case DownloadCacheAction::Inspect:
        break;
      case DownloadCacheAction::Open:
        answer.error = error_text(open_folder(job));
        break;
      case DownloadCacheAction::Clear:
        answer.error = answer.downloads_running
                           ? std::optional<std::string>("Downloads are active; cache clearing is unavailable.")
                           : error_text(clear_folder(job.folder));
        break;
    }
    Result<std::vector<CacheFileEntry>> measured = inspect_download_cache(job.folder);
    if (measured) {
      answer.total_bytes = saturating_total(*measured);
    } else if (!answer.error) {
      // An error from the action itself takes precedence over one from measuring.
      answer.error = measured.error();
    }
  });
  push_backend_event(job.state->events, std::move(answer));
}

}  // namespace tolvane::native
