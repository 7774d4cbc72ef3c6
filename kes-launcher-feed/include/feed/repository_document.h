#pragma once
// Repository documents: what a repository publishes about its products, how such a document is
// judged for a stored repository (address, pinned key, size caps, signature, time window, every
// product), and the checks on the icon files it points to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/channel_index.h"
#include "feed/feed_error.h"
#include "feed/repository_list.h"
#include "model/catalog.h"

namespace tolvane::feed {

// The largest product icon a repository may publish, in bytes.
inline constexpr std::uint64_t kMaxIconSize = 262'144;

// The most products one repository document, and the merged catalog, may hold.
inline constexpr std::size_t kMaxRepositoryProducts = 512;

// The one document format this version reads.
inline constexpr std::uint32_t kRepositoryDocumentSchema = 1;

// The signed document of one repository, with the fields in their JSON order.
struct RepositoryDocument {
  std::uint32_t schema = 0;
  std::string id;
  model::Localized name;
  std::string publisher;
  std::int64_t created = 0;  // Unix seconds
  std::int64_t expires = 0;  // Unix seconds
  std::vector<model::RepositoryProduct> products;

  friend bool operator==(const RepositoryDocument&, const RepositoryDocument&) = default;
};

// An accepted document and how far it is trusted: Verified, or UnsignedAllowed.
struct ParsedRepositoryDocument {
  RepositoryDocument document;
  IndexTrust trust = IndexTrust::Verified;

  friend bool operator==(const ParsedRepositoryDocument&, const ParsedRepositoryDocument&) = default;
};

// Judges a fetched document for a stored repository, in this order: its address (InvalidUrl), its
// pinned key (InvalidRelease: the built-in key for the core repository, an Ed25519 key for every
// other), the body and signature caps (TooLarge), the signature (SignatureInvalid, or Unsigned
// when none is given and `allow_unsigned` is off), the JSON form (Unreadable), the document's
// rules (validate_repository_document) and the configured id (InvalidRelease unless it is empty
// or equal). Every product of the result carries the document's id as its repository.
Result<ParsedRepositoryDocument, FeedError> parse_repository_document(std::string_view body,
                                                                      std::optional<std::string_view> signature,
                                                                      const RepositoryConfig& repository,
                                                                      bool allow_unsigned, std::int64_t now);

// The first broken rule of a read document: schema, time window, the document's own fields, then
// every product in order (texts InvalidRelease, addresses InvalidUrl); none when all hold.
std::optional<FeedError> validate_repository_document(const RepositoryDocument& document, bool allow_unsigned,
                                                      std::int64_t now);

// At most `max_bytes` bytes, not empty once Unicode white space is trimmed, and no control
// character (U+0000 to U+001F, U+007F to U+009F) anywhere; invalid UTF-8 fails too.
bool is_valid_text(std::string_view text, std::size_t max_bytes);
// is_valid_text of the English and then of the Arabic text.
bool is_valid_localized(const model::Localized& text, std::size_t max_bytes);

// True when a byte is not an ASCII letter, digit, ".", "-" or "_".
bool app_id_has_invalid_char(std::string_view app_id);

// True when the address ends in ".png" or ".svg", compared without regard to ASCII letter case.
bool has_icon_extension(std::string_view url);

// Checks downloaded or cached icon bytes against the product's icon record: at most
// kMaxIconSize (TooLarge), exactly its size (SizeMismatch), its SHA-256 in either case
// (IntegrityFailed), and for a ".png" address (any case) the PNG signature (InvalidRelease).
std::optional<FeedError> verify_icon_bytes(const model::RepositoryIcon& icon, std::string_view bytes);

}  // namespace tolvane::feed
