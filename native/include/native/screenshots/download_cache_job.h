#pragma once
// The settings page's "Download cache folder" row: measure the downloads folder, open it in the
// file manager, or empty it. Every run answers with exactly one DownloadCacheState event.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "base/result.h"
#include "native/jobs/backend_state.h"
#include "native/screenshots/download_cache.h"
#include "platform/process.h"

namespace tolvane::native {

enum class DownloadCacheAction : std::uint8_t { Inspect = 0, Open = 1, Clear = 2 };

struct DownloadCacheJob {
  std::shared_ptr<BackendState> state;
  std::filesystem::path folder;  // the cache root's "downloads"
  DownloadCacheAction action = DownloadCacheAction::Inspect;
  // Opens the folder for the user without waiting; empty: the desktop's own folder window.
  std::function<Result<void>(const std::filesystem::path&)> open;
};

// The worker body. It keeps `jobs` locked for the whole action, so no install can start while the
// folder is listed, opened or cleared.
void download_cache_job(const DownloadCacheJob& job);

// The sum of the file sizes, saturating at the largest 64-bit value instead of wrapping.
std::uint64_t saturating_total(std::span<const CacheFileEntry> files);

}  // namespace tolvane::native
