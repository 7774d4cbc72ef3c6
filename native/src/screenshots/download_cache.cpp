/*
 * Lists the plain files of the download cache, after checking that neither the folder nor any
 * folder above it is a link or something else. A cache that does not exist yet is valid and counts
 * as empty.
 */
#include "native/screenshots/download_cache.h"

namespace tolvane::native {
namespace fs = std::filesystem;

Result<void> check_cache_dir(const fs::path& folder) {
  fs::path current = folder;
  while (!current.empty()) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(current, ec);
    // Tested before ec, because the library may set an error code for a missing path as well.
    if (status.type() == fs::file_type::not_found) {
      // passed over: a folder that does not exist yet
    } else if (ec) {
      return make_error("Could not inspect the download cache (" + ec.message() + ").");
    } else if (status.type() != fs::file_type::directory) {
      return make_error("The download cache must be a real directory, not a link.");
    }
    fs::path parent = current.parent_path();
    // A root is its own parent, so this ends the walk for absolute paths; a relative one ends when
    // the parent becomes empty.
    if (parent == current) break;
    current = std::move(parent);
  }
  return {};
}

Result<std::vector<CacheFileEntry>> inspect_download_cache(const fs::path& folder) {
  if (Result<void> checked = check_cache_dir(folder); !checked) return make_error(checked.error());
  std::error_code ec;
  if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found) return std::vector<CacheFileEntry>();
  fs::directory_iterator it(folder, ec);
  if (ec) return make_error("Could not read the download cache (" + ec.message() + ").");
  std::vector<CacheFileEntry> files;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return make_error("Could not inspect a cache file (" + ec.message() + ").");
    // Only plain files count: folders, links and special files are left out.
    if (status.type() != fs::file_type::regular) continue;
    const std::uintmax_t size = it->file_size(ec);
    if (ec) return make_error("Could not inspect a cache file (" + ec.message() + ").");
    files.push_back({it->path(), static_cast<std::uint64_t>(size)});
  }
  // A failed increment turns the iterator into the end iterator, so its error shows up only after
  // the loop.
  if (ec) return make_error("Could not inspect a cache file (" + ec.message() + ").");
  return files;
}

}  // namespace tolvane::native
