#pragma once
// The temporary siblings that writers killed half-way left beside the files they replace. Each
// writer names where it leaves them (a TemporaryPattern); the store removes the old ones.

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/store/store.h"

namespace tolvane::native {

// A sibling younger than this may still belong to a writer at work in another process.
inline constexpr std::chrono::minutes kLeftoverAge{10};

// Where one writer leaves its unique siblings "{stem}.{unique}{ending}" of the files it replaces.
struct TemporaryPattern {
  std::filesystem::path folder;
  std::string ending;          // with its dot, such as kAtomicWriteEnding
  bool in_subfolders = false;  // in each folder directly below `folder` (links left out), not in it
  // Whether a sibling of `stem` in `where` (`folder` or one of its subfolders) is the writer's.
  std::function<bool(const std::filesystem::path& where, std::string_view stem)> owned;
};

// The store's own siblings: those of installed.json (and its kept copies) in the data root, of
// releases.json, feed-throttle.json and feed.json in the cache root, and every picture folder's
// in the screenshot cache.
std::vector<TemporaryPattern> store_temporaries(const UserDirs& dirs);

// Removes the siblings that `patterns` name, last written at least kLeftoverAge before `now`.
// Nothing else is touched, links and folders of those names neither; failures are ignored.
void remove_leftovers(std::span<const TemporaryPattern> patterns, std::filesystem::file_time_type now);

}  // namespace tolvane::native
