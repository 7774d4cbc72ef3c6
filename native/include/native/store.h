#pragma once
// The backend's state files: atomic replacement, and the install manifest and release cache.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "native/release.h"
#include "platform/result.h"

namespace tolvane::native {

// Replaces `target` with `bytes` through the sibling whose extension is "tmp", so that readers see
// the old file or the whole new one. Creates missing parent folders.
Result<void> write_atomic(const std::filesystem::path& target, std::string_view bytes);

// installed.json; never fails: a missing, unreadable or malformed file reads as an empty manifest.
// A file that exists but cannot be used is kept beside it as "installed.json.bad" (or a numbered
// variant when that name holds other content) and a warning is logged, so the next save cannot
// wipe its records for good.
Manifest load_manifest(const std::filesystem::path& path);

// Writes installed.json in its pretty form. A path that cannot be written as UTF-8 text, or a
// failed write, is an error and leaves the old file in place.
Result<void> save_manifest(const Manifest& manifest, const std::filesystem::path& path);

// The entries of releases.json; empty when the file is missing, unreadable or malformed.
std::map<std::string, Entry> load_release_cache_file(const std::filesystem::path& path);

}  // namespace tolvane::native
