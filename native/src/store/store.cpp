/*
 * Knows where the program's files lie and reads and writes them: the manifest, the release cache,
 * the cached feed and the screenshots. The folders come from user_dirs, or dirs_under for a
 * portable or temporary base, and the path functions below add the file names. Writes go through
 * write_through_sibling, which fills a file of its own and then puts it over the target. Loaders
 * return an empty result on trouble; the manifest's also logs it and puts unusable records aside
 * before a later save can replace them.
 */
#include "native/store/store.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/utf8.h"
#include "model/json.h"
#include "model/records.h"
#include "native/log_targets.h"
#include "platform/durable_file.h"
#include "platform/known_folders.h"
#include "platform/log.h"
#include "platform/private_folder.h"
#include "platform/utf16.h"
#include "store/file_replace.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = log_targets::kStore;
// How many kept copies of unusable manifests may pile up beside it.
constexpr int kMaxKeptCopies = 100;

// The text of a path for messages: as it is when it is valid Unicode, else with replacement characters.
template <typename Path>
std::string display_path(const Path& path) {
  // The wide branch is compiled only for paths with wide characters, which is why this is a
  // template.
  if constexpr (sizeof(typename Path::value_type) == 1) {
    return to_valid_utf8(path.native());
  } else {
    // UTF-16 with possibly unpaired surrogates, which become U+FFFD.
    const auto& units = path.native();
    return platform::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
  }
}

std::string errno_text(int error) { return std::generic_category().message(error); }

// What read_whole_file found. Only Read fills bytes, so callers check the outcome before using
// them.
struct FileRead {
  enum class Outcome { Missing, NotAFile, Unreadable, Read };
  Outcome outcome = Outcome::Missing;
  std::string bytes;
  std::string error;  // for NotAFile and Unreadable
};

FileRead read_whole_file(const fs::path& path) {
  std::error_code ec;
  // Follows links, so a link to a regular file is read like the file.
  const fs::file_status status = fs::status(path, ec);
  // Comes before the check of ec, which a missing file can set too; otherwise a first start would
  // look like a read failure.
  if (status.type() == fs::file_type::not_found) return {};
  if (ec) return {FileRead::Outcome::Unreadable, {}, ec.message()};
  if (status.type() != fs::file_type::regular) return {FileRead::Outcome::NotAFile, {}, "not a file"};
  // Keeps an old error number from being reported for this file.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {FileRead::Outcome::Unreadable, {}, errno_text(errno)};
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The end of the file doesn't count as bad, while a real read error discards the partial bytes.
  if (in.bad()) return {FileRead::Outcome::Unreadable, {}, errno_text(errno)};
  return {FileRead::Outcome::Read, std::move(bytes), {}};
}

bool only_white_space(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos; }

fs::path kept_copy_name(const fs::path& path, int number) {
  fs::path name = path;
  // The number goes after the whole name: "installed.json.bad" for 1, then "installed.json.bad.2".
  name += number == 1 ? ".bad" : ".bad." + std::to_string(number);
  return name;
}

// Turns the result of keep_bad_copy into the closing words of the log message; a failure to keep
// the copy doesn't stop the loading.
std::string keep_copy(const fs::path& path, std::string_view bytes) {
  const Result<KeptCopy> kept = keep_bad_copy(path, bytes);
  if (!kept) return "couldn't keep a copy (" + kept.error() + ")";
  return (kept->earlier ? "a copy is kept as " : "kept a copy as ") + display_path(kept->path);
}

// Moves an unreadable manifest aside under the first free kept-copy name.
std::string move_aside(const fs::path& path) {
  for (int number = 1; number <= kMaxKeptCopies; ++number) {
    const fs::path candidate = kept_copy_name(path, number);
    std::error_code ec;
    // Checks the name without following links, so a dangling link is not overwritten; a name whose
    // state can't be read is passed over too.
    if (fs::symlink_status(candidate, ec).type() != fs::file_type::not_found) continue;
    // Works without reading the content, which is the very thing that failed.
    fs::rename(path, candidate, ec);
    if (ec) return "couldn't move it aside (" + ec.message() + ")";
    return "moved it to " + display_path(candidate);
  }
  return "couldn't move it aside (too many kept copies)";
}

}  // namespace

// Goes through the names in order until it finds the same bytes or a free name. KeptCopy says
// which: true means the copy was there before and nothing was written.
Result<KeptCopy> keep_bad_copy(const fs::path& path, std::string_view bytes) {
  for (int number = 1; number <= kMaxKeptCopies; ++number) {
    const fs::path candidate = kept_copy_name(path, number);
    const FileRead existing = read_whole_file(candidate);
    if (existing.outcome == FileRead::Outcome::Read && existing.bytes == bytes) return KeptCopy{candidate, true};
    // A name held by other bytes, a folder or an unreadable file is left as it is.
    if (existing.outcome != FileRead::Outcome::Missing) continue;
    // The copy is written atomically as well, so a kept name doesn't end up with half the bytes. A
    // failed write ends the search.
    if (Result<void> written = write_atomic(candidate, bytes); !written) return make_error(written.error());
    return KeptCopy{candidate, false};
  }
  return make_error("too many kept copies");
}

namespace {

using Replace = std::function<Result<void>(const fs::path& from, const fs::path& to)>;

// The common path of both write_atomic forms, which differ in how the finished file is put over
// the target. An error leaves the target as it was, provided a failed replace doesn't change it.
Result<void> write_through_sibling(const fs::path& target, std::string_view bytes, const Replace& replace) {
  const fs::path parent = target.parent_path();
  // A target without a folder, such as a bare "installed.json", is refused, as is a path that ends
  // in a separator.
  if (!target.has_filename() || parent.empty()) return make_error("no parent folder");

  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return make_error("couldn't create " + display_path(parent) + " (" + ec.message() + ")");

  // A sibling of this writer's own: another writer, in this process or another, never truncates
  // or renames it half-written.
  const fs::path temporary = unique_sibling(target, kAtomicWriteEnding);
  if (Result<void> written = platform::write_new_file(temporary, bytes); !written) {
    return make_error("couldn't write " + display_path(temporary) + " (" + written.error() + ")");
  }
  if (Result<void> replaced = replace(temporary, target); !replaced) {
    // The new bytes are of no use now, and no later write would reuse this unique name. The error
    // from the replace is the one reported, whatever happens to this removal.
    fs::remove(temporary, ec);
    return make_error("couldn't replace " + display_path(target) + " (" + replaced.error() + ")");
  }
  return {};
}

}  // namespace

Result<void> write_atomic(const fs::path& target, std::string_view bytes) {
  // The default replace tries again for a while when another handle holds the target.
  return write_through_sibling(target, bytes, replace_file);
}

Result<void> write_atomic(const fs::path& target, std::string_view bytes, const ReplaceFile& replace) {
  // Adapts an error code to a Result. The replace function is captured by reference, which is
  // enough because it is called before write_atomic returns. It is tried once, without the retries
  // of the other form.
  return write_through_sibling(target, bytes, [&replace](const fs::path& from, const fs::path& to) -> Result<void> {
    if (const std::error_code ec = replace(from, to)) return make_error(ec.message());
    return {};
  });
}

model::Manifest load_manifest(const fs::path& path) {
  const FileRead file = read_whole_file(path);
  // Missing records are normal on a first start, so nothing is logged.
  if (file.outcome == FileRead::Outcome::Missing) return {};
  if (file.outcome != FileRead::Outcome::Read) {
    // Reading it as empty means the next save replaces it: move the old records out of the way.
    // Something that is not a file is left alone (a save cannot replace it either).
    const std::string kept = file.outcome == FileRead::Outcome::Unreadable ? move_aside(path) : "left it in place";
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "couldn't read the install records in " + display_path(path) + " (" + file.error +
                      "); starting without them; " + kept);
    return {};
  }
  Result<model::Manifest> manifest = model::parse_manifest(file.bytes);
  if (manifest) return std::move(manifest).value();
  std::string message = "couldn't read the install records in " + display_path(path) + " (" + manifest.error() +
                        "); starting without them";
  // Here the bytes were read but not understood, so they are copied and the original stays until
  // the next save. A blank file isn't worth a copy.
  if (!only_white_space(file.bytes)) message += "; " + keep_copy(path, file.bytes);
  platform::log(platform::LogLevel::Warn, kLogTarget, message);
  return {};
}

Result<void> save_manifest(const model::Manifest& manifest, const fs::path& path) {
  Result<std::string> bytes = model::serialize_manifest(manifest);
  // Returns before the file is touched, so the old records survive a failure to serialize.
  if (!bytes) return make_error(bytes.error());
  return write_atomic(path, *bytes);
}

std::map<std::string, model::Entry> load_release_cache_file(const fs::path& path) {
  const FileRead file = read_whole_file(path);
  if (file.outcome != FileRead::Outcome::Read) return {};
  Result<model::CacheFile> cache = model::parse_cache_file(file.bytes);
  // A cache that can't be parsed is treated as empty, without a message.
  if (!cache) return {};
  return std::move(cache->entries);
}

std::optional<std::string> read_cached_screenshot(const fs::path& path) {
  std::error_code ec;
  // Asked before reading, so that an oversized file isn't loaded into memory just to be refused. A
  // file of exactly the limit is accepted.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxScreenshotBytes) return std::nullopt;
  const FileRead file = read_whole_file(path);
  // The size is checked again: the file may have grown in between.
  if (file.outcome != FileRead::Outcome::Read || file.bytes.size() > kMaxScreenshotBytes) return std::nullopt;
  // JPEG data starts with FF D8 FF; anything else, or a file too short to tell, counts as not
  // cached.
  if (file.bytes.size() < 3 || file.bytes.compare(0, 3, "\xFF\xD8\xFF") != 0) return std::nullopt;
  return std::move(file.bytes);
}

std::optional<model::ReleaseFeed> load_cached_feed(const fs::path& folder) {
  const FileRead file = read_whole_file(cached_feed_file(folder));
  // Text that isn't valid UTF-8 doesn't reach the parser.
  if (file.outcome != FileRead::Outcome::Read || !is_valid_utf8(file.bytes)) return std::nullopt;
  return model::parse_release_info_response(file.bytes);
}

// Hands over the functions themselves, so a lookup runs only when one of its callers needs that
// folder.
FolderLookup system_folders() { return {platform::executable_path, platform::local_app_data_folder}; }

// Finds the data folder beside the program when a "portable.txt" lies there. Whatever can't be
// determined on the way means "not portable", and user_dirs goes on with the per-user folder.
std::optional<fs::path> portable_data_dir(const FolderLookup& folders) {
  if (!folders.executable) return std::nullopt;
  const Result<fs::path> executable = folders.executable();
  if (!executable) return std::nullopt;
  const fs::path parent = executable->parent_path();
  // A root path is its own parent, so it names no folder that holds a program.
  if (parent.empty() || parent == *executable) return std::nullopt;
  std::error_code ec;
  // The marker only has to exist as a regular file; its content isn't read.
  if (fs::status(parent / "portable.txt", ec).type() != fs::file_type::regular || ec) return std::nullopt;
  return parent / "TolvaneData";
}

Result<UserDirs> user_dirs(const FolderLookup& folders) {
  // The portable folder takes precedence, and the per-user lookup isn't run at all then.
  if (const std::optional<fs::path> portable = portable_data_dir(folders)) return dirs_under(*portable);
  const auto local = [&]() -> std::optional<fs::path> {
    if (!folders.local_app_data) return std::nullopt;
    Result<fs::path> folder = folders.local_app_data();
    if (!folder) return std::nullopt;
    return std::move(folder).value();
  };
  const std::optional<fs::path> data = local();
  if (!data) return make_error("no per-user data folder on this system");
  // The cache root has a lookup of its own, though it names the same folder.
  const std::optional<fs::path> cache = local();
  if (!cache) return make_error("no per-user cache folder on this system");
  // Both point to the same "Tolvane" folder, so the names in data and cache must stay distinct.
  // Under dirs_under they are separate folders.
  return UserDirs{*data / "Tolvane", *cache / "Tolvane", false};
}

UserDirs dirs_under(const fs::path& base) { return UserDirs{base / "data", base / "cache", false}; }

Result<UserDirs> temporary_dirs() {
  // The base is a folder of its own for this run, with the same data and cache layout as a
  // portable one.
  Result<fs::path> base = platform::private_temp_folder("tolvane");
  if (!base) return make_error(base.error());
  return dirs_under(*base);
}

// These names are also the source of the stems in store_temporaries, so a renamed file is still
// cleaned up after, but leftovers under its old name no longer match.
fs::path manifest_file(const UserDirs& dirs) { return dirs.data / "installed.json"; }
fs::path logs_dir(const UserDirs& dirs) { return dirs.data / "logs"; }
fs::path release_cache_file(const UserDirs& dirs) { return dirs.cache / "releases.json"; }
fs::path feed_throttle_file(const UserDirs& dirs) { return dirs.cache / "feed-throttle.json"; }
fs::path downloads_dir(const UserDirs& dirs) { return dirs.cache / "downloads"; }
fs::path cached_feed_file(const fs::path& cache) { return cache / "feed.json"; }

fs::path screenshot_file(const UserDirs& dirs, std::string_view app_id, std::string_view picture) {
  return screenshot_cache_file(dirs.cache, app_id, picture);
}

fs::path screenshots_dir(const fs::path& cache_dir) { return cache_dir / "screenshots"; }

fs::path screenshot_cache_file(const fs::path& cache_dir, std::string_view app_id, std::string_view picture) {
  // Built from char8_t text so that the names are read as UTF-8; a plain narrow string would be
  // taken in the system's code page on Windows. App "demo" with picture "main" gives
  // "screenshots/demo/main.jpg", the one level of folders that the cleanup of leftovers searches.
  return screenshots_dir(cache_dir) / fs::path(std::u8string(app_id.begin(), app_id.end())) /
         fs::path(std::u8string(picture.begin(), picture.end()) + u8".jpg");
}

}  // namespace tolvane::native
