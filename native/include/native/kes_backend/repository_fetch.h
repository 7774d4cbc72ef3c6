#pragma once
// Fetching one repository's signed document and its detached signature, and having the feed
// library judge them; plus what the repository operations read from the system.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "feed/channel_index.h"
#include "feed/feed_error.h"
#include "feed/repository_document.h"
#include "feed/repository_list.h"
#include "native/http/http_agent.h"
#include "platform/environment.h"

namespace tolvane::native {

// What the repository operations read from the system; tests give their own.
struct RepositorySystem {
  // TOLVANE_ALLOW_UNSIGNED and TOLVANE_REPOSITORY.
  platform::EnvironmentLookup environment = platform::environment_variable;
  // Whole Unix seconds, 0 before 1970.
  std::function<std::int64_t()> now = system_unix_seconds;

  static std::int64_t system_unix_seconds();
};

// A document that downloaded and was accepted.
struct FetchedRepository {
  feed::RepositoryDocument document;
  std::string body;                                     // exactly as downloaded
  feed::IndexTrust trust = feed::IndexTrust::Verified;  // Verified or UnsignedAllowed
  std::optional<std::string> signature;                 // exactly as downloaded; none when it answered 404
};

// The document, or its signature, could not be downloaded (the error text is not kept).
struct Unreachable {
  bool not_found = false;  // the document's address answered 404: the server is there, the document is not
  friend bool operator==(const Unreachable&, const Unreachable&) = default;
};

using FetchOutcome = std::variant<FetchedRepository, feed::FeedError, Unreachable>;

// Checks the address (InvalidUrl) and the pinned key (InvalidRelease: the built-in id and key for
// the core repository, an Ed25519 key for any other) before anything is downloaded. The core
// repository is downloaded from TOLVANE_REPOSITORY instead of its address only when unsigned
// documents are allowed and the variable is set; its cache path stays that of its address.
// The document may have 1 MiB, the signature ".sig" beside it 16 KiB.
FetchOutcome fetch_repository(const HttpAgent& agent, const feed::RepositoryConfig& repository, bool allow_unsigned,
                              const RepositorySystem& system = {});

}  // namespace tolvane::native
