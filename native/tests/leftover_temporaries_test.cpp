/*
 * Sweeps a temporary data and cache tree with remove_leftover_temporaries and checks which files
 * survive. The fixture writes files with chosen ages, the sweep gets the same reference time, and
 * the tests then look only at what exists on disk. A file has to pass on folder, stem, unique
 * part, ending and age together, so most kept files differ from a removable one in a single
 * respect.
 */
#include "native/backend/backend_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native/kes_backend/repository_cache_files.h"
#include "native/store/store.h"
#include "test_files.h"
#include "testsupport/file_times.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

// Seventeen lower-case hex digits; the kept names below try sixteen digits and upper case.
constexpr std::string_view kUnique = "0123456789abcdef0";

class LeftoverTemporaries : public ::testing::Test {
 protected:
  // Creates `relative` below the temporary folder, last written `age` before now.
  fs::path put(const std::string& relative, std::chrono::minutes age = std::chrono::minutes(11)) {
    const fs::path path = dir / relative;
    fs::create_directories(path.parent_path());
    test_files::write_file(path.parent_path(), path.filename().string(), "left");
    // Set after the write, which would otherwise stamp the file with the current time.
    testsupport::set_last_write_time(path, now - age);
    return path;
  }
  static std::string sibling(const std::string& stem, std::string_view ending = ".tmp") {
    return stem + "." + std::string(kUnique) + std::string(ending);
  }

  testsupport::TempDir dir;
  UserDirs dirs = dirs_under(dir.path());
  // Read once, so that ages are exact: the default 11 minutes is past the limit and the 9 minutes
  // used below is not.
  fs::file_time_type now = fs::file_time_type::clock::now();
};

TEST_F(LeftoverTemporaries, OnlyTheStoresOwnOldSiblingsGo) {
  // The folder name is derived from the address and key, so it is asked for and made relative to
  // suit put().
  const std::string repository = repository_cache_path(dirs.data, "https://r.example/repo.json", "key")
                                     .parent_path()
                                     .lexically_relative(dir.path())
                                     .generic_string();
  const std::vector<fs::path> removed = {
      put("data/" + sibling("installed")),
      put("data/" + sibling("installed.json")),      // a kept copy installed.json.bad
      put("data/" + sibling("installed.json.bad")),  // installed.json.bad.2
      put("data/" + sibling("self-update")),
      put("cache/" + sibling("releases")),
      put("cache/" + sibling("feed-throttle")),
      put("cache/" + sibling("feed")),
      put("cache/screenshots/photo/" + sibling("main")),
      put(repository + "/" + sibling("repository", ".new")),
      put("data/repositories/icons/" + sibling(std::string(64, 'e'), ".new")),
  };
  const std::vector<fs::path> kept = {
      put("data/installed.json"),
      put("data/installed.tmp"),                    // not a writer's own name
      put("data/" + sibling("notes")),              // no file of the store's
      put("data/" + sibling("installed", ".new")),  // the other writer's ending
      put("data/installed.0123456789abcdef.tmp"),   // too short to be unique
      put("data/installed.0123456789ABCDEF1.tmp"),  // upper case
      put("data/logs/" + sibling("installed")),     // another folder
      put("cache/screenshots/photo/" + sibling("main", ".new")),
      put(repository + "/" + sibling("other", ".new")),
      put("cache/releases.0123456789abcdef1.tmp", std::chrono::minutes(9)),  // a writer may be at work
      put("cache/screenshots/" + sibling("main")),
  };

  remove_leftover_temporaries(dirs, now);
  for (const fs::path& path : removed) EXPECT_FALSE(fs::exists(path)) << path;
  for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(LeftoverTemporaries, FoldersAndLinksOfThoseNamesStay) {
  const fs::path folder = dirs.cache / sibling("feed");
  fs::create_directories(folder / "inside");
  // Must follow the creation of "inside", since adding an entry renews the folder's own time and
  // it would then stay merely for being young.
  testsupport::set_last_write_time(folder, now - std::chrono::minutes(11));
  const fs::path target = put("elsewhere/state.json");
  std::error_code ec;
  // Creating a link may need a privilege on Windows; the error code lets the test go on, and the
  // link check is then skipped.
  fs::create_symlink(target, dirs.cache / sibling("releases"), ec);

  remove_leftover_temporaries(dirs, now);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_TRUE(fs::exists(target));
  if (!ec) {
    EXPECT_TRUE(fs::is_symlink(dirs.cache / sibling("releases")));
  }
}

TEST_F(LeftoverTemporaries, MissingFoldersAreNoFault) {
  remove_leftover_temporaries(dirs, now);
  remove_leftover_temporaries(dirs_under(dir / "nothing" / "here"), now);
  // Also proves that the sweep creates none of the folders it looks for.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace tolvane::native
