// Feeds arbitrary bytes to the release-information reader and its conversion, then builds the
// cached release of every app, checking the bounds the conversion promises.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/cached_release.h"
#include "model/github_web.h"
#include "model/path_rules.h"
#include "model/release_feed.h"

namespace {

using namespace tolvane::model;

// Allowance in bytes on top of the text limits below: a title may take 200 + 3 = 203. The tag
// limit of 64 gets none.
constexpr std::size_t kEllipsisBytes = 3;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_feed(const ReleaseFeed& feed) {
  require(feed.alerts.size() <= 20);
  // Each app rename may add one announcement beyond the 20, so two renames allow 22.
  require(feed.announcements.size() <= 20 + feed.app_renames.size());
  for (const Notice& notice : feed.alerts) {
    require(notice.title.size() <= 200 + kEllipsisBytes && notice.body.size() <= 4000 + kEllipsisBytes);
  }
  for (const AppRename& rename : feed.app_renames) {
    require(!rename.old_name_lower.empty() && !rename.new_name_lower.empty());
    require(rename.old_name.size() <= 80 + kEllipsisBytes && rename.new_name.size() <= 80 + kEllipsisBytes);
  }
  for (const RepoRename& rename : feed.repo_renames) {
    require(is_maker_repo(rename.old_name) && is_maker_repo(rename.new_name));
  }
  for (const auto& [key, app] : feed.apps) {
    if (app.latest_release) {
      require(!app.latest_release->tag.empty() && app.latest_release->tag.size() <= 64);
      require(app.latest_release->assets.size() <= 300);
    }
    const std::string repo = app.repo.value_or("kesmark/notes");
    // Tries the clock at zero, at the entry's own fetch time and at both ends of the 64-bit range,
    // where a plain subtraction of the two times could overflow.
    for (const std::int64_t now : {std::int64_t{0}, app.last_fetched.value_or(0), INT64_MAX, INT64_MIN}) {
      const auto answer = release_from_cached_info(feed, key, repo, now);
      if (!answer || !answer->release) continue;
      require(answer->release->name.size() <= 120 + kEllipsisBytes);
      require(answer->release->notes.size() <= 65'536 + kEllipsisBytes);
      // The base comes from the repository name after renames, since the conversion must build
      // asset addresses under the new name; using repo directly would trap on a renamed one.
      const std::string base = github_download_base(resolve_repo_renames(feed, repo));
      for (const Asset& asset : answer->release->assets) {
        // Checking the prefix first guarantees that substr starts within the address; what follows
        // the base must then be a safe relative path.
        require(asset.url.starts_with(base) && is_safe_relative_path(std::string_view(asset.url).substr(base.size())));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto feed = parse_release_info_response(text)) check_feed(*feed);
  return 0;
}
