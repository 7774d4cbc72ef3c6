#include "native/kes_backend/repository_add.h"

#include <utility>
#include <variant>

#include "base/utf8.h"
#include "feed/feed_address.h"
#include "feed/feed_error.h"
#include "model/repository_cache.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/kes_backend/repository_icons.h"

namespace tolvane::native {

// The checks, in order, each ending the add with its text: the address (the InvalidUrl pair);
// the key (kInvalidRepositoryKey); the download ("Repository unavailable"); the document (the
// pair of its FeedError); a signed document ("A signed repository is required / …"); not the
// core repository again ("The core repository is already configured"); neither its id nor its
// address already listed ("Repository already configured"); its icons (the icon cache's text);
// texts that can be stored ("Invalid repository text", "Invalid signature text"); the cache
// record ("Cannot encode repository cache") and its file (the cache writer's text).
Result<feed::RepositoryConfig> add_repository(const HttpAgent& agent, const std::filesystem::path& data_root,
                                              std::string_view url, std::string_view public_key, RepositoryState& state,
                                              const RepositorySystem& system) {
  const bool allow_unsigned = feed::allow_unsigned_from_env(system.environment);

  feed::RepositoryConfig candidate;
  candidate.url = std::string(url);
  candidate.public_key = std::string(public_key);
  candidate.enabled = true;
  candidate.core = false;
  candidate.status = feed::RepositoryStatus::Offline;

  if (!feed::validate_repository_url(candidate.url, allow_unsigned)) {
    return make_error(feed::bilingual_text(feed::FeedError::InvalidUrl));
  }
  if (!feed::is_ed25519_key_text(candidate.public_key)) {
    return make_error(std::string(kInvalidRepositoryKey));
  }

  FetchOutcome outcome = fetch_repository(agent, candidate, allow_unsigned, system);
  if (std::holds_alternative<Unreachable>(outcome)) return make_error("Repository unavailable");
  if (const auto* error = std::get_if<feed::FeedError>(&outcome)) return make_error(feed::bilingual_text(*error));
  FetchedRepository& fetched = std::get<FetchedRepository>(outcome);

  if (fetched.trust != feed::IndexTrust::Verified) {
    return make_error("A signed repository is required / يلزم مستودع موقّع");
  }
  if (fetched.document.id == feed::kCoreRepositoryId) {
    return make_error("The core repository is already configured");
  }
  if (state.has_id_or_url(fetched.document.id, candidate.url)) return make_error("Repository already configured");

  if (Result<void> icons = cache_repository_icons(agent, data_root, fetched.document.products, false); !icons) {
    return make_error(icons.error());
  }

  if (!is_valid_utf8(fetched.body)) return make_error("Invalid repository text");
  if (fetched.signature && !is_valid_utf8(*fetched.signature)) return make_error("Invalid signature text");
  // The texts are valid UTF-8 by now, so the record always encodes.
  const std::string record = model::serialize_cached({fetched.body, fetched.signature});
  if (Result<void> written =
          write_cache_file(repository_cache_path(data_root, candidate.url, candidate.public_key), record);
      !written) {
    return make_error(written.error());
  }

  candidate.id = fetched.document.id;
  candidate.name = fetched.document.name;
  candidate.product_count = fetched.document.products.size();
  candidate.last_refresh = system.now();
  candidate.status = feed::RepositoryStatus::Ok;
  return candidate;
}

void add_repository_job(const std::optional<HttpAgent>& agent, const std::filesystem::path& data_root, std::string url,
                        std::string public_key, const std::shared_ptr<BackendState>& state) {
  Result<std::shared_ptr<const feed::RepositoryConfig>> result = make_error("Secure connections unavailable");
  if (agent) {
    Result<feed::RepositoryConfig> added = add_repository(*agent, data_root, url, public_key);
    if (added) {
      result = std::make_shared<const feed::RepositoryConfig>(std::move(added).value());
    } else {
      result = make_error(added.error());
    }
  }
  push_backend_event(state->events, event::RepositoryAdded{std::move(result)});
}

}  // namespace tolvane::native
