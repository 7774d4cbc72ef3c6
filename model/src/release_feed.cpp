/*
 * Turns the text of a release info answer into a ReleaseFeed. read_release_info_answer does the
 * JSON reading; the converters here then move the raw records into feed types, dropping unusable
 * entries, capping lists and shortening long texts, so one bad entry does not cost the rest. Only
 * an answer that cannot be read at all gives none. App renames are kept as records and also added
 * as announcements at the end.
 */
#include "model/release_feed.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "model/case_mapping.h"
#include "model/github_web.h"
#include "model/release_info.h"
#include "model/shorten.h"
#include "model/version.h"

namespace tolvane::model {
namespace {

constexpr std::size_t kMaxTagBytes = 64;
constexpr std::size_t kMaxAssets = 300;
// Both text limits count bytes before the ellipsis, which shorten_text adds on top: an 81-byte
// name becomes at most 83 bytes.
constexpr std::size_t kDisplayNameLimit = 80;
constexpr std::size_t kDescriptionLimit = 4000;
constexpr std::size_t kMaxNoticesPerKind = 20;

std::optional<std::int64_t> parse_time(const std::optional<std::string>& text) {
  return text ? parse_rfc3339(*text) : std::nullopt;
}

std::optional<FeedRelease> convert_release(RawRelease raw) {
  // The tag is the one required field; without a usable one the app is kept but has no latest
  // release.
  if (!raw.tag || raw.tag->empty() || raw.tag->size() > kMaxTagBytes) return std::nullopt;
  FeedRelease release;
  release.tag = std::move(*raw.tag);
  release.name = std::move(raw.name).value_or("");
  release.published_at = parse_time(raw.published_at);
  release.html_url = std::move(raw.html_url).value_or("");
  release.notes_markdown = std::move(raw.notes_markdown).value_or("");
  release.prerelease = raw.prerelease;
  for (RawAsset& asset : raw.assets) {
    // Counts kept assets, so incomplete ones do not use up the limit.
    if (release.assets.size() == kMaxAssets) break;
    if (!asset.name || !asset.download_url) continue;
    release.assets.push_back(
        FeedAsset{std::move(*asset.name), std::move(*asset.download_url), asset.size_bytes, std::move(asset.sha256)});
  }
  return release;
}

FeedApp convert_app(RawApp raw) {
  FeedApp app;
  app.last_fetched = parse_time(raw.app_last_fetched);
  if (raw.latest_release) app.latest_release = convert_release(std::move(*raw.latest_release));
  // "a/b" is kept; "a" or "a/b/c" leaves repo unset without dropping the app.
  if (raw.repo && std::count(raw.repo->begin(), raw.repo->end(), '/') == 1) {
    app.repo = std::move(raw.repo);
  }
  return app;
}

std::optional<AppRename> convert_app_rename(const RawAppRename& raw) {
  // The lower-case names are required: the display names fall back to them and the notice id is
  // built from them.
  if (raw.old_name_lower.empty() || raw.new_name_lower.empty()) return std::nullopt;
  AppRename rename;
  rename.renamed_at = parse_time(raw.renamed_at);
  rename.old_name = shorten_text(raw.old_name.empty() ? raw.old_name_lower : raw.old_name, kDisplayNameLimit);
  // Lowered with the same function as the feed.apps keys, so the two can be compared.
  rename.old_name_lower = lower_case_full(raw.old_name_lower);
  rename.new_name = shorten_text(raw.new_name.empty() ? raw.new_name_lower : raw.new_name, kDisplayNameLimit);
  rename.new_name_lower = lower_case_full(raw.new_name_lower);
  rename.description = shorten_text(raw.description, kDescriptionLimit);
  return rename;
}

std::vector<Notice> convert_notices(std::vector<RawNotice>& raw, std::string_view kind) {
  std::vector<Notice> notices;
  for (RawNotice& entry : raw) {
    if (notices.size() == kMaxNoticesPerKind) break;
    if (auto notice = notice_from_raw(std::move(entry), kind)) notices.push_back(std::move(*notice));
  }
  return notices;
}

Notice rename_notice(const AppRename& rename) {
  Notice notice;
  // Built from the lower-case names alone, so the id stays the same when display spelling,
  // description or date changes.
  notice.id = "rename:" + rename.old_name_lower + ":" + rename.new_name_lower;
  notice.title = rename.old_name + " is now " + rename.new_name;
  notice.body = rename.description;
  notice.created_at = rename.renamed_at;
  return notice;
}

// Includes '/' because is_maker_repo scans the whole string, having already checked that it holds
// exactly one.
bool is_repo_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '/';
}

}  // namespace

std::optional<ReleaseFeed> parse_release_info_response(std::string_view text) {
  std::optional<RawResponse> raw = read_release_info_answer(text);
  if (!raw) return std::nullopt;

  ReleaseFeed feed;
  // Visited in name order, so of two names with the same lower case the greater one wins.
  for (auto& [name, app] : raw->release_info.apps) {
    feed.apps.insert_or_assign(lower_case_full(name), convert_app(std::move(app)));
  }
  for (const RawAppRename& entry : raw->app_renames) {
    if (auto rename = convert_app_rename(entry)) feed.app_renames.push_back(std::move(*rename));
  }
  for (RawRepoRename& entry : raw->repo_renames) {
    // Both names must pass; one outside the organisation drops the whole entry.
    if (!is_maker_repo(entry.old_name) || !is_maker_repo(entry.new_name)) continue;
    feed.repo_renames.push_back(
        RepoRename{parse_time(entry.renamed_at), std::move(entry.old_name), std::move(entry.new_name)});
  }
  feed.announcements = convert_notices(raw->important_notices.announcements, "announcement");
  feed.alerts = convert_notices(raw->important_notices.alerts, "alert");
  feed.last_fetched = parse_time(raw->release_info.last_fetched);
  // Must follow the assignment to feed.announcements, which would replace these; added here, they
  // also do not count towards kMaxNoticesPerKind.
  for (const AppRename& rename : feed.app_renames) feed.announcements.push_back(rename_notice(rename));
  return feed;
}

bool is_maker_repo(std::string_view repo) {
  const std::size_t slash = repo.find('/');
  if (slash == std::string_view::npos || repo.find('/', slash + 1) != std::string_view::npos) {
    return false;
  }
  return equals_ignoring_ascii_case(repo.substr(0, slash), kGitHubOrganisation) && slash + 1 < repo.size() &&
         std::all_of(repo.begin(), repo.end(), is_repo_name_char);
}

}  // namespace tolvane::model
