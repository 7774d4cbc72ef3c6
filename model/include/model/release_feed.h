#pragma once
// The release-information answer converted into the system's own data: each app's latest
// release, the app and repository renames, and the notices for the user.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/notice.h"

namespace tolvane::model {

// One file of a feed release, as received; whether it may be downloaded is decided when a
// Release is built from it.
struct FeedAsset {
  std::string name;
  std::string download_url;
  std::uint64_t size_bytes = 0;
  std::optional<std::string> sha256;

  friend bool operator==(const FeedAsset&, const FeedAsset&) = default;
};

struct FeedRelease {
  std::string tag;  // 1 to 64 bytes
  std::string name;
  std::optional<std::int64_t> published_at;
  std::string html_url;
  std::string notes_markdown;
  bool prerelease = false;
  std::vector<FeedAsset> assets;  // at most 300, in answer order

  friend bool operator==(const FeedRelease&, const FeedRelease&) = default;
};

struct FeedApp {
  std::optional<std::int64_t> last_fetched;   // when the service last looked at the app
  std::optional<FeedRelease> latest_release;  // none when the answer gave no usable release
  std::optional<std::string> repo;            // "owner/name": holds exactly one "/"

  friend bool operator==(const FeedApp&, const FeedApp&) = default;
};

struct AppRename {
  std::optional<std::int64_t> renamed_at;
  std::string old_name;  // display name, at most 80 bytes plus "…"
  std::string old_name_lower;
  std::string new_name;  // display name, at most 80 bytes plus "…"
  std::string new_name_lower;
  std::string description;  // at most 4000 bytes plus "…"

  friend bool operator==(const AppRename&, const AppRename&) = default;
};

// A rename of one of the maker's repositories; names exactly as received.
struct RepoRename {
  std::optional<std::int64_t> renamed_at;
  std::string old_name;
  std::string new_name;

  friend bool operator==(const RepoRename&, const RepoRename&) = default;
};

struct ReleaseFeed {
  std::map<std::string, FeedApp> apps;  // by the app name in full Unicode lower case
  std::optional<std::int64_t> last_fetched;
  std::vector<AppRename> app_renames;
  std::vector<RepoRename> repo_renames;  // only those within the maker's organisation
  // At most 20 announcements in answer order, then one "rename" notice per app rename.
  std::vector<Notice> announcements;
  std::vector<Notice> alerts;  // at most 20, in answer order

  friend bool operator==(const ReleaseFeed&, const ReleaseFeed&) = default;
};

// Reads and converts an answer of the release-information service; none when the text is not
// a readable answer (see read_release_info_answer). Pure: no I/O, no clock.
std::optional<ReleaseFeed> parse_release_info_response(std::string_view text);

// True for "owner/name" where the owner is the maker's GitHub organisation (ASCII case ignored),
// the name is not empty, and every character is an ASCII letter or digit, "-", ".", "_" or the
// one "/".
bool is_maker_repo(std::string_view repo);

}  // namespace tolvane::model
