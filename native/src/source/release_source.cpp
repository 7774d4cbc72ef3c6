/*
 * Looks up a repository's releases on GitHub and remembers the answers. A lookup asks the API with
 * the saved ETag, turns to the public release pages when the request limit is reached and
 * prereleases aren't wanted, and otherwise falls back to the saved answer or an error. The
 * returned status tells which of these routes gave the result. The cache, the limit time and the
 * saving of the cache file have a mutex each, and neither the cache nor the limit lock is held
 * during a request. Answers reach the disk when save_release_cache is called.
 */
#include "native/source/release_source.h"

#include <chrono>
#include <utility>

#include "model/github_release.h"
#include "model/records.h"
#include "model/sha256sums.h"
#include "native/http/http.h"
#include "native/log_targets.h"
#include "native/store/store.h"
#include "platform/log.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kLogTarget = log_targets::kSource;
// Seconds to stay away from the API when a rate-limit answer names no time itself.
constexpr std::int64_t kDefaultLimitWait = 900;
constexpr std::string_view kNothingSaved = "GitHub said nothing changed, but there's no saved answer";
constexpr std::string_view kLimitReached = "GitHub's request limit was reached";

void warn_pages(const std::string& repo, const std::string& error) {
  platform::log(platform::LogLevel::Warn, kLogTarget, repo + ": release pages: " + error);
}

}  // namespace

std::int64_t system_unix_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A system clock set before 1970 reads as 0.
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

GitHubReleaseSource::GitHubReleaseSource(std::filesystem::path cache_path, HttpAgent agent,
                                         std::map<std::string, model::Entry> cache, Options options)
    : cache_path_(std::move(cache_path)),
      agent_(std::move(agent)),
      options_(std::move(options)),
      cache_(std::move(cache)) {}

// Hands out a copy made under the lock, which callers may change or move from. The cache has one
// entry per repository, so an entry fetched with the other prerelease setting counts as a miss.
std::optional<model::Entry> GitHubReleaseSource::cached_answer(const std::string& repo, bool include_prereleases) {
  std::lock_guard lock(cache_mutex_);
  const auto found = cache_.find(repo);
  if (found == cache_.end() || found->second.prereleases != include_prereleases) return std::nullopt;
  return found->second;
}

void GitHubReleaseSource::store_answer(const std::string& repo, model::Entry entry) {
  std::lock_guard lock(cache_mutex_);
  // Replaces the repository's entry even if it was for the other prerelease setting.
  cache_.insert_or_assign(repo, std::move(entry));
}

std::optional<ReleaseAnswer> GitHubReleaseSource::cached_releases(const std::string& repo, bool include_prereleases) {
  std::optional<model::Entry> entry = cached_answer(repo, include_prereleases);
  // An empty result means nothing is saved; a saved "there is no release" comes back as a present
  // answer that holds no release.
  if (!entry) return std::nullopt;
  return std::move(entry->release);
}

std::optional<std::int64_t> GitHubReleaseSource::rate_limited_now() {
  std::optional<std::int64_t> until;
  {
    std::lock_guard lock(limit_mutex_);
    until = not_before_;
  }
  // The limit time is not cleared when it passes; it just stops matching, from the very second it
  // names.
  if (until && options_.clock() < *until) return until;
  return std::nullopt;
}

ReleaseLookup GitHubReleaseSource::fetch_releases(const std::string& repo, bool include_prereleases) {
  // While the limit lasts the API isn't asked at all. The pages route only finds the latest
  // release, so a lookup with prereleases has to make do with the saved answer.
  if (rate_limited_now()) {
    if (include_prereleases) return fallback(repo, true, std::string(kLimitReached));
    return from_pages(repo);
  }
  // The API base has to end with a slash, as none is added here; web_base in from_pages has to
  // come without one.
  const std::string url =
      agent_.github_api_base + "repos/" + repo + (include_prereleases ? "/releases?per_page=30" : "/releases/latest");
  std::optional<model::Entry> saved = cached_answer(repo, include_prereleases);
  std::optional<std::string> condition;
  // Entries made from the pages or from a "not found" have no ETag, so the request after them is
  // unconditional.
  if (saved) condition = saved->etag;

  GitHubAnswer answer = github_request(agent_, url, condition);
  // Read after the request, so that fetched_at and the default limit wait count from the answer.
  const std::int64_t now = options_.clock();
  if (auto* fresh = std::get_if<GitHubAnswer::Fresh>(&answer.value)) {
    Result<ReleaseAnswer> parsed = include_prereleases ? model::parse_github_release_list(fresh->body, repo, true)
                                                       : [&]() -> Result<ReleaseAnswer> {
      Result<model::Release> latest = model::parse_github_latest_release(fresh->body, repo);
      if (!latest) return make_error(latest.error());
      return ReleaseAnswer(std::move(*latest));
    }();
    // An answer that can't be parsed leaves the cache as it was, and the earlier entry can still
    // serve.
    if (!parsed) return fallback(repo, include_prereleases, parsed.error());
    store_answer(repo, model::Entry{fresh->etag, *parsed, include_prereleases, now});
    return {std::move(parsed), SourceStatus::Api};
  }
  if (std::holds_alternative<GitHubAnswer::NotModified>(answer.value)) {
    // Without a saved entry there is no release to return for "not modified".
    if (!saved) return fallback(repo, include_prereleases, std::string(kNothingSaved));
    saved->fetched_at = now;
    // Copied first, because the next line moves the whole entry into the cache.
    ReleaseAnswer release = saved->release;
    store_answer(repo, std::move(*saved));
    return {std::move(release), SourceStatus::Api};
  }
  if (std::holds_alternative<GitHubAnswer::NotFound>(answer.value)) {
    // "Not found" is an answer, not an error: it is saved as an entry without a release and
    // replaces an earlier one.
    store_answer(repo, model::Entry{std::nullopt, std::nullopt, include_prereleases, now});
    return {ReleaseAnswer(), SourceStatus::Api};
  }
  if (auto* limited = std::get_if<GitHubAnswer::RateLimited>(&answer.value)) {
    {
      std::lock_guard lock(limit_mutex_);
      // Shared by lookups of other repositories too, which then skip the API through
      // rate_limited_now.
      not_before_ = limited->not_before.value_or(now + kDefaultLimitWait);
    }
    if (include_prereleases) return fallback(repo, true, std::string(kLimitReached));
    return from_pages(repo);
  }
  return fallback(repo, include_prereleases, std::get<GitHubAnswer::Error>(answer.value).message);
}

// Finds the latest release without the API: the redirect of the "latest" page gives the tag, and
// the release is built from that tag and its checksum file. Page errors go to the log, while the
// caller's error, if nothing is saved, names the request limit that led here.
ReleaseLookup GitHubReleaseSource::from_pages(const std::string& repo) {
  const std::string repo_base = options_.web_base + "/" + repo;
  Result<std::optional<std::string>> target = resolve_latest_redirect(agent_, repo_base + "/releases/latest");
  if (!target) {
    warn_pages(repo, target.error());
    return fallback(repo, false, std::string(kLimitReached));
  }
  // No redirect, or one that doesn't yield a tag, is reported as "no release" and is not saved.
  if (!*target) return {ReleaseAnswer(), SourceStatus::Pages};
  std::optional<std::string> tag = model::tag_from_release_url(**target, repo);
  if (!tag) return {ReleaseAnswer(), SourceStatus::Pages};

  // A saved release with the same tag is returned as it is, which spares the checksum download and
  // keeps the entry's ETag.
  if (std::optional<model::Entry> saved = cached_answer(repo, false);
      saved && saved->release && saved->release->tag == *tag) {
    return {std::move(saved->release), SourceStatus::Pages};
  }
  Result<std::optional<std::string>> sums =
      get_text(agent_, repo_base + "/releases/download/" + *tag + "/SHA256SUMS.txt");
  if (!sums) {
    warn_pages(repo, sums.error());
    return fallback(repo, false, std::string(kLimitReached));
  }
  // A missing checksum file, unlike a failed download, still gives a release, built with an empty
  // list.
  const std::vector<model::Sha256Entry> entries =
      *sums ? model::parse_sha256sums(**sums) : std::vector<model::Sha256Entry>();
  model::Release release = model::release_from_tag(repo, *tag, entries);
  // Saved without an ETag, so the next API request fetches the full answer.
  store_answer(repo, model::Entry{std::nullopt, release, false, options_.clock()});
  return {ReleaseAnswer(std::move(release)), SourceStatus::Pages};
}

ReleaseLookup GitHubReleaseSource::fallback(const std::string& repo, bool include_prereleases, std::string error) {
  // The error is dropped when there is a saved entry, even one that says there is no release; the
  // status still tells the caller that the answer is a saved one.
  if (std::optional<model::Entry> saved = cached_answer(repo, include_prereleases)) {
    return {std::move(saved->release), SourceStatus::Fallback};
  }
  return {make_error(std::move(error)), SourceStatus::Fallback};
}

void GitHubReleaseSource::save_release_cache() {
  // Held from the snapshot to the end of the write, so an older snapshot can't land on top of a
  // newer one. The cache lock is taken inside it and released before the disk work, which keeps
  // lookups from waiting on the disk.
  std::lock_guard saving(save_mutex_);
  Result<std::string> text = [&] {
    std::lock_guard lock(cache_mutex_);
    model::CacheFile file{cache_};
    return model::serialize_cache_file(file);
  }();
  if (!text) {
    platform::log(platform::LogLevel::Warn, kLogTarget, "release cache: " + text.error());
    return;
  }
  const Result<void> written = write_atomic(cache_path_, *text);
  if (!written) platform::log(platform::LogLevel::Warn, kLogTarget, "release cache: " + written.error());
}

std::shared_ptr<ReleaseSource> load_release_cache(const std::filesystem::path& cache_path, HttpAgent agent,
                                                  GitHubReleaseSource::Options options) {
  // A missing or unusable cache file starts the source with an empty cache.
  return std::make_shared<GitHubReleaseSource>(cache_path, std::move(agent), load_release_cache_file(cache_path),
                                               std::move(options));
}

}  // namespace tolvane::native
