/*
 * Deletes temporary files that interrupted atomic writes left in the data and cache folders.
 * store_temporaries describes where they can lie and which stems belong to this program, and
 * remove_leftovers goes through those patterns. A file goes only if its name has the form
 * unique_sibling gives, its stem is accepted, it is a plain file and it is old enough that no
 * writer should still be using it. Files that can't be examined or removed are passed over.
 */
#include "native/store/leftover_temporaries.h"

#include <optional>
#include <set>
#include <system_error>

#include "store/file_replace.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

// UTF-8 whatever the platform's own path encoding is, so that names compare equal to the stems
// built here.
std::string name_text(const fs::path& name) {
  const std::u8string text = name.u8string();
  return {text.begin(), text.end()};
}

std::string stem_text(const fs::path& file) { return name_text(file.stem()); }

// Removes the plain files of `folder` that are unique siblings of the pattern's and were last
// written no later than `before`.
void remove_in(const fs::path& folder, const TemporaryPattern& pattern, fs::file_time_type before) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  // A folder that doesn't exist or can't be opened has nothing to clean.
  if (ec) return;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = name_text(entry.path().filename());
    // The stem is a view into name, which therefore has to be a variable that lives through the
    // next check.
    const std::optional<std::string_view> stem = unique_sibling_stem(name, pattern.ending);
    // A pattern without an owned function accepts any stem.
    if (!stem || (pattern.owned && !pattern.owned(folder, *stem))) continue;
    // The entry itself is examined, not what it links to, so links and folders are left alone.
    if (fs::symlink_status(entry.path(), ec).type() != fs::file_type::regular || ec) continue;
    const fs::file_time_type written = fs::last_write_time(entry.path(), ec);
    // A recent file may belong to a write that is still running, in this process or another.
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

std::vector<TemporaryPattern> store_temporaries(const UserDirs& dirs) {
  // The kept copies of an unusable manifest are named after it.
  const std::string manifest = name_text(manifest_file(dirs).filename());
  // "installed" for "installed.json": unique_sibling drops the extension in the same way.
  const std::string manifest_stem = stem_text(manifest_file(dirs));
  const std::set<std::string> cache_stems{stem_text(release_cache_file(dirs)), stem_text(feed_throttle_file(dirs)),
                                          stem_text(cached_feed_file(dirs.cache))};
  const std::string ending(kAtomicWriteEnding);
  // The functions capture by value, because they outlive the strings of this call.
  return {
      {dirs.data, ending, false,
       [=](const fs::path&, std::string_view stem) {
         // Three targets to match: the manifest itself gives the stem "installed", its first kept
         // copy "installed.json.bad" gives "installed.json", and numbered ones such as
         // "installed.json.bad.2" give "installed.json.bad".
         return stem == manifest_stem || stem == manifest || stem.starts_with(manifest + ".bad");
       }},
      {dirs.cache, ending, false,
       [=](const fs::path&, std::string_view stem) { return cache_stems.contains(std::string(stem)); }},
      {screenshots_dir(dirs.cache), ending, true, {}},
  };
}

void remove_leftovers(std::span<const TemporaryPattern> patterns, fs::file_time_type now) {
  const fs::file_time_type before = now - kLeftoverAge;
  for (const TemporaryPattern& pattern : patterns) {
    if (!pattern.in_subfolders) {
      remove_in(pattern.folder, pattern, before);
      continue;
    }
    // Pictures lie one level down, in a folder per app; the top folder itself isn't searched for
    // such a pattern.
    for (const fs::path& folder : subfolders(pattern.folder)) remove_in(folder, pattern, before);
  }
}

}  // namespace tolvane::native
