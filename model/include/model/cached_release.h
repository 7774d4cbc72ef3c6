#pragma once
// An app's latest release from the release-information feed alone, without asking GitHub.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/release.h"
#include "model/release_feed.h"

namespace tolvane::model {

// What the feed says of an app it can answer for.
struct CachedAnswer {
  std::optional<Release> release;  // none: the feed says the app has no usable latest release

  friend bool operator==(const CachedAnswer&, const CachedAnswer&) = default;
};

// The app's latest release from `feed`, for the app row with the lower-case id `app_id` and the
// GitHub repository `repo` ("owner/name", may be empty). None when the feed cannot answer: the
// app is unknown, has no fetch time, was fetched more than 86,400 seconds before `now`, names
// another repository than the one `repo` is now known by, or its tag is no version.
std::optional<CachedAnswer> release_from_cached_info(const ReleaseFeed& feed, std::string_view app_id,
                                                     std::string_view repo, std::int64_t now);

// The repository `repo` is known by now, after following at most 8 of the feed's repository
// renames; `repo` itself when none applies.
std::string resolve_repo_renames(const ReleaseFeed& feed, std::string_view repo);

// The assets that are safe to download, in order: a safe file name, and an address that begins
// with `download_base` and continues with a safe relative path (no "." or ".." segment, no "%",
// query or fragment). A digest that is not 64 hexadecimal digits is dropped, not the asset.
std::vector<Asset> convert_raw_assets(std::span<const FeedAsset> assets, std::string_view download_base);

}  // namespace tolvane::model
