#pragma once
// The files kept for the user's repositories under the data root: each repository's cached
// document ("repositories"/{digest}/"repository.json"), the shared icon cache
// ("repositories"/"icons"), and the two helpers that read and replace them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "model/catalog.h"
#include "model/repository_cache.h"
#include "native/store/leftover_temporaries.h"

namespace tolvane::native {

// Byte limits of what a repository may send and of what is read back from the cache.
inline constexpr std::uint64_t kRepositoryDocumentLimit = 1'048'576;
inline constexpr std::uint64_t kRepositorySignatureLimit = 16'384;
inline constexpr std::uint64_t kRepositoryIconLimit = 262'144;
inline constexpr std::uint64_t kRepositoryCacheFileLimit = 2'129'920;  // 2 MiB + 32 KiB

// data/"repositories".
std::filesystem::path repositories_dir(const std::filesystem::path& data_root);

// data/"repositories"/{sha256_hex of url, a line feed and public_key}/"repository.json": the
// address and key exactly as configured, so a changed address or key starts a new folder.
std::filesystem::path repository_cache_path(const std::filesystem::path& data_root, std::string_view url,
                                            std::string_view public_key);

// data/"repositories"/"icons"/{declared sha256, lower-cased}.{"png" when the address ends in
// ".png" in any case, else "svg"}; products with the same digest share one file.
std::filesystem::path repository_icon_path(const std::filesystem::path& data_root, const model::RepositoryIcon& icon);

// The whole file when its size is at most `cap`; none when it is missing, larger, or unreadable.
std::optional<std::string> read_file_capped(const std::filesystem::path& path, std::uint64_t cap);

// Replaces the file at `path` with `bytes`: they go to a sibling of this writer's own
// ({stem}.{unique}.new), are flushed to the disk, and the sibling is renamed over the target in
// one step, so that concurrent writers of the same file never share a sibling and readers see the
// old file or a whole new one, also after a crash.
// A rename refused because another handle holds the target (Windows) is tried again for a while.
// Errors: "Invalid repository cache" (no parent folder), "Cannot create repository cache",
// "Cannot save repository cache", "Cannot replace repository cache" (the target is no file),
// "Cannot commit repository cache" (the rename failed).
Result<void> write_cache_file(const std::filesystem::path& path, std::string_view bytes);

// The siblings write_cache_file leaves: the cached document's in each repository's folder, and
// any in the icon folder.
TemporaryPattern repository_cache_temporaries(const std::filesystem::path& data_root);

// Reads a cached record: an object with "body" (string, required) and "signature" (string;
// null or missing means none) in any order, other members skipped, or the array [body,
// signature]. None for anything else: a repeated member, a wrong type, trailing text.
std::optional<model::Cached> parse_cached(std::string_view text);

}  // namespace tolvane::native
