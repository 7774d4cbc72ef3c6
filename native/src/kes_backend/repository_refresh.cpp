#include "native/kes_backend/repository_refresh.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "feed/feed_address.h"
#include "feed/product_merge.h"
#include "model/repository_cache.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/kes_backend/repository_icons.h"

namespace tolvane::native {

namespace {

using feed::RepositoryStatus;

RepositoryStatus status_after(feed::FeedError error) {
  switch (error) {
    case feed::FeedError::Unsigned:
    case feed::FeedError::SignatureInvalid:
      return RepositoryStatus::SignatureInvalid;
    case feed::FeedError::Expired:
      return RepositoryStatus::Expired;
    default:
      return RepositoryStatus::Unsupported;
  }
}

// A repository whose server answered that its document is gone is not offline: it reads as not
// found, whether or not its cached copy still stands in.
RepositoryStatus away_status(RepositoryStatus status, bool not_found) {
  const bool away = status == RepositoryStatus::Offline || status == RepositoryStatus::OfflineCached;
  return away && not_found ? RepositoryStatus::NotFound : status;
}

// An accepted document, fresh or from the cache, before its icons are looked at.
struct Accepted {
  FetchedRepository fetched;
  bool from_cache = false;
};

// The cached copy of a repository that could not be reached, judged like a fresh one; the
// status when there is none to use.
std::variant<Accepted, RepositoryStatus> read_cached_copy(const std::filesystem::path& data_root,
                                                          const feed::RepositoryConfig& repository, bool allow_unsigned,
                                                          const RepositorySystem& system) {
  const std::optional<std::string> bytes = read_file_capped(
      repository_cache_path(data_root, repository.url, repository.public_key), kRepositoryCacheFileLimit);
  if (!bytes) return RepositoryStatus::Offline;
  std::optional<model::Cached> cached = parse_cached(*bytes);
  if (!cached) return RepositoryStatus::Unsupported;
  std::optional<std::string_view> signature;
  if (cached->signature) signature = *cached->signature;
  Result<feed::ParsedRepositoryDocument, feed::FeedError> parsed =
      feed::parse_repository_document(cached->body, signature, repository, allow_unsigned, system.now());
  if (!parsed) return status_after(parsed.error());
  return Accepted{{std::move(parsed->document), std::move(cached->body), parsed->trust, std::move(cached->signature)},
                  true};
}

// Keeps a copy of a fresh document for the times the repository cannot be reached; failures are
// left for the next refresh to mend.
void keep_copy(const std::filesystem::path& data_root, const feed::RepositoryConfig& repository,
               const FetchedRepository& fetched) {
  if (!is_valid_utf8(fetched.body)) return;
  model::Cached cached{fetched.body, std::nullopt};
  if (fetched.signature && is_valid_utf8(*fetched.signature)) cached.signature = *fetched.signature;
  (void)write_cache_file(repository_cache_path(data_root, repository.url, repository.public_key),
                         model::serialize_cached(cached));
}

// `cache_only`: no repository is contacted; each one's stored copy stands for it and the status,
// name of the last refresh and its time stay as the list holds them.
// None only in that mode, when no stored copy could be used: then nothing is stored either.
std::optional<RepositoryRefresh> refresh_or_read_cache(const HttpAgent& agent, const std::filesystem::path& data_root,
                                                       const std::unordered_set<std::string>& installed,
                                                       RepositoryState& state, const RepositorySystem& system,
                                                       bool cache_only) {
  const bool allow_unsigned = feed::allow_unsigned_from_env(system.environment);
  RepositoryState::Snapshot snapshot = state.snapshot();
  std::vector<feed::RepositoryConfig> working = std::move(snapshot.repositories);
  feed::normalize_repositories(working);

  const std::vector<model::RepositoryProduct> builtin = model::builtin_catalog();
  std::optional<RepositoryRefresh> last = state.last_refresh();
  const std::vector<model::RepositoryProduct> previous = last ? std::move(last->products) : builtin;
  std::unordered_set<std::string> previous_ids;
  for (const model::RepositoryProduct& product : previous) previous_ids.insert(product.id);

  // Built aside and put in place only with the stored result, so that checks made while the
  // refresh runs still see the windows of the documents accepted last time.
  RepositoryWindows windows;
  std::vector<feed::RepositoryProducts> results;
  bool any_unsigned = false;
  bool any_accepted = false;

  for (feed::RepositoryConfig& repository : working) {
    repository.conflicts.clear();
    if (!repository.enabled) {
      repository.status = RepositoryStatus::Disabled;
      continue;
    }

    std::optional<Accepted> accepted;
    bool not_found = false;
    const RepositoryStatus known_status = repository.status;
    FetchOutcome outcome =
        cache_only ? FetchOutcome(Unreachable{}) : fetch_repository(agent, repository, allow_unsigned, system);
    if (auto* fetched = std::get_if<FetchedRepository>(&outcome)) {
      accepted = Accepted{std::move(*fetched), false};
    } else if (const auto* error = std::get_if<feed::FeedError>(&outcome)) {
      repository.status = status_after(*error);
    } else {
      not_found = std::get<Unreachable>(outcome).not_found;
      auto cached = read_cached_copy(data_root, repository, allow_unsigned, system);
      if (auto* copy = std::get_if<Accepted>(&cached)) {
        accepted = std::move(*copy);
      } else {
        repository.status = away_status(std::get<RepositoryStatus>(cached), not_found);
      }
    }

    if (accepted) {
      feed::RepositoryDocument& document = accepted->fetched.document;
      if (cache_repository_icons(agent, data_root, document.products, accepted->from_cache)) {
        windows.insert_or_assign(repository.id, ValidityWindow{document.created, document.expires});
        if (accepted->fetched.trust == feed::IndexTrust::UnsignedAllowed) any_unsigned = true;
        repository.name = document.name;
        repository.product_count = document.products.size();
        if (cache_only) {
          repository.status = known_status;
        } else if (accepted->from_cache) {
          repository.status = away_status(RepositoryStatus::OfflineCached, not_found);
        } else {
          repository.status = RepositoryStatus::Ok;
          repository.last_refresh = system.now();
          keep_copy(data_root, repository, accepted->fetched);
        }
        results.emplace_back(repository.id, std::move(document.products));
        any_accepted = true;
        continue;
      }
      repository.status =
          accepted->from_cache ? away_status(RepositoryStatus::Offline, not_found) : RepositoryStatus::Unsupported;
    }
    if (cache_only) repository.status = known_status;

    if (repository.core) {
      repository.product_count = builtin.size();
      results.emplace_back(repository.id, builtin);
    }
  }

  if (cache_only && !any_accepted) return std::nullopt;
  feed::MergedProducts merged = feed::merge_repository_products(previous, results, installed);
  for (feed::RepositoryConfig& repository : working) {
    const auto found = merged.conflicts.find(repository.id);
    if (found != merged.conflicts.end()) repository.conflicts = found->second;
  }

  RepositoryRefresh result;
  // What the stored copies hold was known to an earlier run or to the add that stored them: it is
  // no news.
  for (const model::RepositoryProduct& product : merged.products) {
    if (cache_only) break;
    if (!product.delisted && !previous_ids.contains(product.id)) result.new_products.push_back(product.id);
  }
  result.repositories = working;
  result.products = std::move(merged.products);
  result.is_unsigned = any_unsigned;

  if (state.store_refresh(snapshot.generation, std::move(working), result)) state.replace_windows(std::move(windows));
  return result;
}

}  // namespace

RepositoryRefresh refresh_repositories(const HttpAgent& agent, const std::filesystem::path& data_root,
                                       const std::unordered_set<std::string>& installed, RepositoryState& state,
                                       const RepositorySystem& system) {
  return *refresh_or_read_cache(agent, data_root, installed, state, system, false);
}

std::optional<RepositoryRefresh> cached_repositories(const HttpAgent& agent, const std::filesystem::path& data_root,
                                                     const std::unordered_set<std::string>& installed,
                                                     RepositoryState& state, const RepositorySystem& system) {
  return refresh_or_read_cache(agent, data_root, installed, state, system, true);
}

}  // namespace tolvane::native
