#pragma once
// Repository documents: what a repository publishes about its products, and the checks on the
// files it points to.

#include <cstdint>
#include <optional>
#include <string_view>

#include "feed/feed_error.h"
#include "native/catalog.h"

namespace tolvane::feed {

// The largest product icon a repository may publish, in bytes.
inline constexpr std::uint64_t max_icon_size = 262'144;

// Checks downloaded or cached icon bytes against the product's icon record: at most
// max_icon_size (TooLarge), exactly its size (SizeMismatch), its SHA-256 in either case
// (IntegrityFailed), and for a ".png" address (any case) the PNG signature (InvalidRelease).
std::optional<FeedError> verify_icon_bytes(const native::RepositoryIcon& icon, std::string_view bytes);

}  // namespace tolvane::feed
