#pragma once
// The temporary siblings that writers killed half-way left beside the store's files.

#include <chrono>
#include <filesystem>

#include "native/store/store.h"

namespace tolvane::native {

// A sibling younger than this may still belong to a writer at work in another process.
inline constexpr std::chrono::minutes kLeftoverAge{10};

// Removes the store's own leftover temporaries, last written at least kLeftoverAge before `now`:
// "{stem}.{unique}.tmp" beside installed.json (and its kept copies), releases.json,
// feed-throttle.json, feed.json and self-update.txt, and in every picture folder of the
// screenshot cache; "{stem}.{unique}.new" in every repository cache folder and the icon folder.
// Nothing else is touched, links and folders of those names neither; failures are ignored.
void remove_leftover_temporaries(const UserDirs& dirs, std::filesystem::file_time_type now);
void remove_leftover_temporaries(const UserDirs& dirs);

}  // namespace tolvane::native
