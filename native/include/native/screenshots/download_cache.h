#pragma once
// Checks of the download cache, the folder where installers are kept: it must be a real folder
// under real folders, and its plain files are listed with their sizes. Symbolic links count as
// the links and junctions they stand for on Windows.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/result.h"

namespace tolvane::native {

struct CacheFileEntry {
  std::filesystem::path path;
  std::uint64_t size = 0;

  friend bool operator==(const CacheFileEntry&, const CacheFileEntry&) = default;
};

// The folder and each folder above it: missing ones pass, existing ones must be directories and
// no link. Errors: "The download cache must be a real directory, not a link." and "Could not
// inspect the download cache ({})."
Result<void> check_cache_dir(const std::filesystem::path& folder);

// The plain files directly in the folder, in listing order; a missing folder gives none.
// Folders and links are left out. Errors: those of check_cache_dir, "Could not read the download
// cache ({})." and "Could not inspect a cache file ({})."
Result<std::vector<CacheFileEntry>> inspect_download_cache(const std::filesystem::path& folder);

}  // namespace tolvane::native
