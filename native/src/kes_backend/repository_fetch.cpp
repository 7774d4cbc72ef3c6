/*
 * Downloads a repository's document and its signature and has the feed parser judge them. The
 * outcome is an accepted document, a feed error or `Unreachable`, and the difference matters to
 * the refresh: only `Unreachable` makes it turn to the cached copy.
 */
#include "native/kes_backend/repository_fetch.h"

#include <limits>
#include <string_view>

#include "feed/feed_address.h"
#include "native/http/http.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/runtime/clock.h"

namespace tolvane::native {

namespace {

// The variable that points the core repository at a test mirror.
constexpr std::string_view kRepositoryVariable = "TOLVANE_REPOSITORY";

}  // namespace

std::int64_t RepositorySystem::system_unix_seconds() {
  const std::uint64_t now = unix_now();
  // Clamped, since a larger value would turn negative in the signed type.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(now > kMax ? kMax : now);
}

FetchOutcome fetch_repository(const HttpAgent& agent, const feed::RepositoryConfig& repository, bool allow_unsigned,
                              const RepositorySystem& system) {
  if (!feed::validate_repository_url(repository.url, allow_unsigned)) return feed::FeedError::InvalidUrl;

  std::string address = repository.url;
  if (repository.core) {
    const feed::RepositoryConfig builtin = feed::default_repository();
    // A core entry must carry the built-in id and key, so an edited list can't pass another key
    // off as the core one.
    if (repository.id != builtin.id || repository.public_key != builtin.public_key) {
      return feed::FeedError::InvalidRelease;
    }
    if (allow_unsigned) {
      // Only the local address changes; `repository.url`, from which the cache path is made,
      // stays.
      if (std::optional<std::string> mirror = system.environment(kRepositoryVariable)) address = std::move(*mirror);
    }
  } else if (!feed::is_ed25519_key_text(repository.public_key)) {
    return feed::FeedError::InvalidRelease;
  }
  // Checked again because the address may now be the mirror's.
  if (!feed::validate_repository_url(address, allow_unsigned)) return feed::FeedError::InvalidUrl;

  Result<std::optional<std::string>> body = get_bounded(agent, address, kRepositoryDocumentLimit);
  if (!body) return Unreachable{};
  // The request succeeded but brought no document: the flag lets the refresh report not found
  // instead of offline.
  if (!*body) return Unreachable{true};
  Result<std::optional<std::string>> signature = get_bounded(agent, address + ".sig", kRepositorySignatureLimit);
  if (!signature) return Unreachable{};

  const std::int64_t now = system.now();
  std::optional<std::string_view> signature_view;
  // This view and the body are read by the parser, so both strings are moved out only after it is
  // done.
  if (*signature) signature_view = **signature;
  Result<feed::ParsedRepositoryDocument, feed::FeedError> parsed =
      feed::parse_repository_document(**body, signature_view, repository, allow_unsigned, now);
  if (!parsed) return parsed.error();
  return FetchedRepository{std::move(parsed->document), std::move(**body), parsed->trust, std::move(*signature)};
}

}  // namespace tolvane::native
