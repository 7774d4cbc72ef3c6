#pragma once
// The GitHub release source: the newest release of a repository from the REST API with
// conditional requests, GitHub's web pages while the API's request limit holds, and the
// remembered answer (releases.json) when nothing fresh can be had.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "model/deployment_addresses.h"
#include "model/release.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

// Where an answer came from; a larger value is worse.
enum class SourceStatus : std::uint8_t {
  Feed = 0,      // the release-information feed (set by the refresh, never by the source)
  Api = 1,       // the REST API answered
  Pages = 2,     // the API was rate-limited and the web pages answered
  Fallback = 3,  // nothing fresh: the remembered answer, or the error when none is remembered
};

// A release, or none when the repository has no release.
using ReleaseAnswer = std::optional<model::Release>;

struct ReleaseLookup {
  Result<ReleaseAnswer> answer;
  SourceStatus status = SourceStatus::Fallback;
};

// Unix seconds now; 0 for a clock before 1970.
using UnixClock = std::function<std::int64_t()>;
std::int64_t system_unix_now();

// The interface the refresh job uses; safe to call from several threads at once.
class ReleaseSource {
 public:
  virtual ~ReleaseSource() = default;
  // `repo` is "owner/name", compared byte for byte. Never fails as a call.
  virtual ReleaseLookup fetch_releases(const std::string& repo, bool include_prereleases) = 0;
  // The remembered answer for this repository and flag, without network access.
  virtual std::optional<ReleaseAnswer> cached_releases(const std::string& repo, bool include_prereleases) = 0;
  // The time until which the API is rate-limited, while it is.
  virtual std::optional<std::int64_t> rate_limited_now() = 0;
  // Writes every remembered answer to releases.json; a failure is logged.
  virtual void save_release_cache() = 0;
};

class GitHubReleaseSource final : public ReleaseSource {
 public:
  struct Options {
    std::string web_base = std::string(model::kGitHubWebUrl);  // GitHub's web pages, without a final "/"
    UnixClock clock = system_unix_now;
  };

  GitHubReleaseSource(std::filesystem::path cache_path, HttpAgent agent, std::map<std::string, model::Entry> cache,
                      Options options);

  ReleaseLookup fetch_releases(const std::string& repo, bool include_prereleases) override;
  std::optional<ReleaseAnswer> cached_releases(const std::string& repo, bool include_prereleases) override;
  std::optional<std::int64_t> rate_limited_now() override;
  void save_release_cache() override;

 private:
  std::optional<model::Entry> cached_answer(const std::string& repo, bool include_prereleases);
  void store_answer(const std::string& repo, model::Entry entry);
  ReleaseLookup from_pages(const std::string& repo);
  ReleaseLookup fallback(const std::string& repo, bool include_prereleases, std::string error);

  const std::filesystem::path cache_path_;
  const HttpAgent agent_;
  const Options options_;
  std::mutex cache_mutex_;
  std::map<std::string, model::Entry> cache_;
  std::mutex limit_mutex_;
  std::optional<std::int64_t> not_before_;
  // Saves one at a time: writers share the target's temporary sibling.
  std::mutex save_mutex_;
};

// The source of a run, its memory read from releases.json (empty when missing or unusable).
std::shared_ptr<ReleaseSource> load_release_cache(const std::filesystem::path& cache_path, HttpAgent agent,
                                                  GitHubReleaseSource::Options options = {});

}  // namespace tolvane::native
