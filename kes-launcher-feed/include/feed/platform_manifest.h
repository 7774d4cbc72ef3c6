#pragma once
// The platform manifest of a build: every file of the release, trusted through the digest that
// the signed index holds for it.

#include <string_view>
#include <vector>

#include "feed/channel_index.h"
#include "feed/feed_error.h"

namespace tolvane::feed {

// Checks a fetched manifest against the index entry that names it and expands the entry into one
// entry per listed file (in file order): a copy of the entry with the file's url, digest (lower
// case) and size. The entry's own installer must be among the files.
Result<std::vector<IndexEntry>, FeedError> parse_platform_manifest(const IndexEntry& entry, std::string_view body);

}  // namespace tolvane::feed
