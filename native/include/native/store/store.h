#pragma once
// The per-user store: where the data and cache roots lie, the names of the files kept in them,
// atomic replacement, the install manifest, the release cache, cached pictures and feed.json.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"
#include "model/release.h"
#include "model/release_feed.h"

namespace tolvane::native {

// The two roots of everything kept for this user.
struct UserDirs {
  std::filesystem::path data;   // records that must survive: the manifest, the logs
  std::filesystem::path cache;  // everything that can be fetched again
  // Whether the install code keeps a finished installer in "downloads"; false in every record
  // made here, set only on the install job's own copy.
  bool keep_installers = false;

  friend bool operator==(const UserDirs&, const UserDirs&) = default;
};

// Where the folder lookups come from; tests hand in their own.
struct FolderLookup {
  std::function<Result<std::filesystem::path>()> executable;      // the running program
  std::function<Result<std::filesystem::path>()> local_app_data;  // the per-user local data folder
};

// The lookups of this computer (platform/known_folders.h).
FolderLookup system_folders();

// Portable mode when a file "portable.txt" lies beside the program, else {local data}/"Tolvane"
// for both roots. Errors: "no per-user data folder on this system", "no per-user cache folder on
// this system".
Result<UserDirs> user_dirs(const FolderLookup& folders = system_folders());

// {program folder}/"TolvaneData" when "portable.txt" beside the program is a file (links
// followed); none otherwise, also when anything cannot be examined. Nothing is created.
std::optional<std::filesystem::path> portable_data_dir(const FolderLookup& folders = system_folders());

// base/"data" and base/"cache".
UserDirs dirs_under(const std::filesystem::path& base);

// The roots used when user_dirs fails: dirs_under({private temporary folder}/"tolvane"), a folder
// of this user only (platform/private_folder.h).
Result<UserDirs> temporary_dirs();

std::filesystem::path manifest_file(const UserDirs& dirs);                   // data/"installed.json"
std::filesystem::path logs_dir(const UserDirs& dirs);                        // data/"logs"
std::filesystem::path release_cache_file(const UserDirs& dirs);              // cache/"releases.json"
std::filesystem::path feed_throttle_file(const UserDirs& dirs);              // cache/"feed-throttle.json"
std::filesystem::path downloads_dir(const UserDirs& dirs);                   // cache/"downloads"
std::filesystem::path cached_feed_file(const std::filesystem::path& cache);  // cache/"feed.json"
// cache/"screenshots"/{app id}/{picture}".jpg"
std::filesystem::path screenshot_file(const UserDirs& dirs, std::string_view app_id, std::string_view picture);

// The screenshot cache: cache_dir/screenshots, one folder per app id.
std::filesystem::path screenshots_dir(const std::filesystem::path& cache_dir);

// The cache file of a picture: cache_dir/screenshots/{app_id}/{picture}.jpg.
std::filesystem::path screenshot_cache_file(const std::filesystem::path& cache_dir, std::string_view app_id,
                                            std::string_view picture);

// The largest picture fetched or read from the cache, in bytes.
inline constexpr std::uint64_t kMaxScreenshotBytes = 2'097'152;

// Replaces `target` with `bytes` so that readers, in this process or another, see the old file or
// the whole new one, also after a crash: the bytes go to a sibling of this writer's own
// ("{stem}.{unique}.tmp"), are flushed to the disk, and the sibling is renamed over the target.
// Creates missing parent folders. Writers of one target never share a sibling, so they need not
// take turns; the last rename wins.
// Errors: "no parent folder", "couldn't create {folder} ({error})", "couldn't write {sibling}
// ({error})", "couldn't replace {target} ({error})"; a failed step leaves the old target intact
// and removes the sibling.
Result<void> write_atomic(const std::filesystem::path& target, std::string_view bytes);

// The last step of write_atomic, replaceable for tests that make it fail (or crash) there.
using ReplaceFile = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;
Result<void> write_atomic(const std::filesystem::path& target, std::string_view bytes, const ReplaceFile& replace);

// The ending of write_atomic's siblings.
inline constexpr std::string_view kAtomicWriteEnding = ".tmp";

// A copy of a file that cannot be used, kept beside it so that a save over it loses nothing.
struct KeptCopy {
  std::filesystem::path path;
  bool earlier = false;  // an earlier copy already held these bytes
};
// Keeps `bytes` beside `path` as "{name}.bad", or the first free "{name}.bad.{n}" when that name
// holds other content; a copy with the same bytes is enough. Errors: write_atomic's, or "too many
// kept copies".
Result<KeptCopy> keep_bad_copy(const std::filesystem::path& path, std::string_view bytes);

// installed.json; never fails: a missing, unreadable or malformed file reads as an empty manifest.
// A file that exists but cannot be used is kept beside it as "installed.json.bad" (or a numbered
// variant when that name holds other content) and a warning is logged, so the next save cannot
// wipe its records for good.
model::Manifest load_manifest(const std::filesystem::path& path);

// Writes installed.json in its pretty form. A path that cannot be written as UTF-8 text, or a
// failed write, is an error and leaves the old file in place.
Result<void> save_manifest(const model::Manifest& manifest, const std::filesystem::path& path);

// The entries of releases.json; empty when the file is missing, unreadable or malformed.
std::map<std::string, model::Entry> load_release_cache_file(const std::filesystem::path& path);

// A cached picture: its bytes when the file holds at most 2 MiB and starts like a JPEG (FF D8 FF);
// none otherwise. Larger files are not read.
std::optional<std::string> read_cached_screenshot(const std::filesystem::path& path);

// The release-information answer kept in folder/"feed.json"; none when it is missing,
// unreadable, not UTF-8 or not a usable answer.
std::optional<model::ReleaseFeed> load_cached_feed(const std::filesystem::path& folder);

}  // namespace tolvane::native
