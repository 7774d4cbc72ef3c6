#include "native/store/leftover_temporaries.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "store/file_replace.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/screenshots/screenshots.h"
#include "native/self_update/self_update.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

// The endings of the two writers' siblings: write_atomic's and write_cache_file's.
constexpr std::string_view kStateEnding = ".tmp";
constexpr std::string_view kCacheEnding = ".new";

std::string name_text(const fs::path& name) {
  const std::u8string text = name.u8string();
  return {text.begin(), text.end()};
}

std::string stem_text(const fs::path& file) { return name_text(file.stem()); }

using StemRule = std::function<bool(std::string_view stem)>;

// Removes the plain files of `folder` that are unique siblings with `ending` of a stem `rule`
// accepts and were last written no later than `before`.
void remove_in(const fs::path& folder, std::string_view ending, const StemRule& rule, fs::file_time_type before) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = name_text(entry.path().filename());
    const std::optional<std::string_view> stem = unique_sibling_stem(name, ending);
    if (!stem || !rule(*stem)) continue;
    if (fs::symlink_status(entry.path(), ec).type() != fs::file_type::regular || ec) continue;
    const fs::file_time_type written = fs::last_write_time(entry.path(), ec);
    if (ec || written > before) continue;
    fs::remove(entry.path(), ec);
  }
}

// Every folder directly below `folder`, links left out.
std::vector<fs::path> subfolders(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return found;
  for (const fs::directory_entry& entry : entries) {
    if (fs::symlink_status(entry.path(), ec).type() == fs::file_type::directory && !ec) found.push_back(entry.path());
  }
  return found;
}

}  // namespace

void remove_leftover_temporaries(const UserDirs& dirs, fs::file_time_type now) {
  const fs::file_time_type before = now - kLeftoverAge;

  // The state files of each root; the kept copies of an unusable manifest are named after it.
  const std::string manifest = name_text(manifest_file(dirs).filename());
  const std::set<std::string> data_stems{stem_text(manifest_file(dirs)), stem_text(attempt_record_file(dirs.data))};
  const std::set<std::string> cache_stems{stem_text(release_cache_file(dirs)), stem_text(feed_throttle_file(dirs)),
                                          stem_text(cached_feed_file(dirs.cache))};
  remove_in(dirs.data, kStateEnding, [&](std::string_view stem) {
    return data_stems.contains(std::string(stem)) || stem == manifest || stem.starts_with(manifest + ".bad");
  }, before);
  remove_in(dirs.cache, kStateEnding, [&](std::string_view stem) { return cache_stems.contains(std::string(stem)); },
            before);

  const auto any = [](std::string_view) { return true; };
  for (const fs::path& pictures : subfolders(screenshots_dir(dirs.cache))) remove_in(pictures, kStateEnding, any, before);
  const std::string document = stem_text(repository_cache_path(dirs.data, "", ""));
  for (const fs::path& folder : subfolders(repositories_dir(dirs.data))) {
    if (folder.filename() == repository_icon_path(dirs.data, {}).parent_path().filename()) {
      remove_in(folder, kCacheEnding, any, before);
    } else {
      remove_in(folder, kCacheEnding, [&](std::string_view stem) { return stem == document; }, before);
    }
  }
}

void remove_leftover_temporaries(const UserDirs& dirs) { remove_leftover_temporaries(dirs, fs::file_time_type::clock::now()); }

}  // namespace tolvane::native
