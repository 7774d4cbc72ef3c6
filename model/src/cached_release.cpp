/*
 * Answers a release query from a feed fetched earlier, without any request of its own. The app's
 * entry must be fresh and must fit the asked repository once renames are followed, and its release
 * tag must parse as a version. An empty optional means the feed cannot answer, whereas an empty
 * CachedAnswer means the feed can answer and holds no release for the app.
 */
#include "model/cached_release.h"

#include <limits>

#include "base/ascii.h"
#include "model/github_web.h"
#include "model/path_rules.h"
#include "model/sha256sums.h"
#include "model/shorten.h"
#include "model/version.h"

namespace tolvane::model {
namespace {

constexpr std::int64_t kFreshnessSeconds = 86'400;
constexpr int kMaxRepoRenames = 8;
constexpr std::size_t kReleaseNameLimit = 120;
constexpr std::size_t kReleaseNotesLimit = 65'536;

// When b is negative the difference can only overflow upward, otherwise only downward, so the sign
// of b picks the limit: 0 minus the smallest int64 gives the largest int64 instead of undefined
// behaviour.
std::int64_t saturating_difference(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return difference;
}

}  // namespace

std::optional<CachedAnswer> release_from_cached_info(const ReleaseFeed& feed, std::string_view app_id,
                                                     std::string_view repo, std::int64_t now) {
  const auto found = feed.apps.find(std::string(app_id));
  if (found == feed.apps.end()) return std::nullopt;
  const FeedApp& app = found->second;
  // An age of exactly 86400 seconds still passes and 86401 does not. A fetch time later than now
  // gives a negative age, which counts as fresh.
  if (!app.last_fetched || saturating_difference(now, *app.last_fetched) > kFreshnessSeconds) {
    return std::nullopt;
  }
  const std::string resolved = resolve_repo_renames(feed, repo);
  // An entry that names no repository is accepted for whichever one was asked.
  if (app.repo && !equals_ignoring_ascii_case(*app.repo, resolved)) return std::nullopt;
  if (!app.latest_release) return CachedAnswer{};

  const FeedRelease& cached = *app.latest_release;
  std::optional<SemVer> version = parse_version(cached.tag);
  if (!version) return std::nullopt;

  Release release;
  release.tag = cached.tag;
  release.version = std::move(version);
  release.name = cached.name.empty() ? cached.tag : shorten_text(cached.name, kReleaseNameLimit);
  release.published_at = cached.published_at;
  release.prerelease = cached.prerelease;
  release.html_url = cached.html_url.starts_with(github_releases_base(resolved) + "/")
                         ? cached.html_url
                         : github_release_page(resolved, cached.tag);
  release.notes = shorten_text(cached.notes_markdown, kReleaseNotesLimit);
  release.assets = convert_raw_assets(cached.assets, github_download_base(resolved));
  return CachedAnswer{std::move(release)};
}

std::string resolve_repo_renames(const ReleaseFeed& feed, std::string_view repo) {
  std::string current(repo);
  // The bound ends rename cycles: with A to B and B to A, the loop stops after eight steps, back
  // at A.
  for (int step = 0; step < kMaxRepoRenames; ++step) {
    const RepoRename* rename = nullptr;
    for (const RepoRename& candidate : feed.repo_renames) {
      if (equals_ignoring_ascii_case(candidate.old_name, current)) {
        rename = &candidate;
        break;
      }
    }
    if (rename == nullptr || equals_ignoring_ascii_case(rename->new_name, current)) break;
    current = rename->new_name;
  }
  return current;
}

std::vector<Asset> convert_raw_assets(std::span<const FeedAsset> assets, std::string_view download_base) {
  std::vector<Asset> converted;
  for (const FeedAsset& asset : assets) {
    if (!is_safe_file_name(asset.name)) continue;
    if (!asset.download_url.starts_with(download_base)) continue;
    if (asset.download_url.find_first_of("#?\\") != std::string::npos) continue;
    // Being under the download base only counts when the rest cannot climb out of it.
    if (!is_safe_relative_path(std::string_view(asset.download_url).substr(download_base.size()))) {
      continue;
    }
    // A missing checksum does not drop the asset; it is kept with sha256 empty.
    std::optional<std::string> sha256;
    if (asset.sha256) sha256 = lower_sha256_hex(*asset.sha256);
    converted.push_back(Asset{asset.name, asset.size_bytes, asset.download_url, std::move(sha256)});
  }
  return converted;
}

}  // namespace tolvane::model
