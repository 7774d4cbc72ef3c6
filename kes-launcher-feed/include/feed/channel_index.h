#pragma once
// The signed channel index: its validated builds, how far it can be trusted, and the time window
// in which a signed document may be used.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/channel_records.h"
#include "feed/feed_error.h"

namespace tolvane::feed {

// Size caps, tested before anything is read.
inline constexpr std::size_t kMaxDocumentBytes = 1'048'576;  // index, manifest, repository document
inline constexpr std::size_t kMaxSignatureBytes = 16'384;

// How far a signed document's creation time may lie ahead of this computer's clock.
inline constexpr std::int64_t kMaxClockSkewSeconds = 300;

// One validated build, or (from a platform manifest) one file of a build.
struct IndexEntry {
  std::string product;
  Platform platform = Platform::WindowsX64;
  std::string upstream_version;
  std::uint32_t revision = 0;
  std::string machine_version;  // the build's version wherever versions are compared
  std::string url;              // safe relative path below the channel base
  std::string artifact_sha256;  // lower case
  std::uint64_t size = 0;
  std::optional<std::string> min_os;
  std::optional<Requirements> requirements;
  std::optional<std::int64_t> published;
  std::map<std::string, std::string> release_notes;  // empty when the build names none
  std::optional<std::string> sha256;                 // the platform manifest's digest, lower case
  std::optional<std::string> manifest_url;           // present in every entry read from an index

  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// How far a parsed signed document can be trusted. 0 to 3 carry the names and numbers of the
// FeedError a caller reports when it refuses the document.
enum class IndexTrust : std::uint8_t {
  Unsigned = 0,
  SignatureInvalid = 1,
  Expired = 2,
  FutureDated = 3,
  Verified = 4,
  UnsignedAllowed = 5,  // no signature, and the unsigned test switch is on
};

// Verified or UnsignedAllowed.
bool is_trusted(IndexTrust trust);
// The FeedError of the same number for an untrusted document; none for a trusted one.
std::optional<FeedError> trust_error(IndexTrust trust);

struct SignedIndex {
  std::vector<IndexEntry> entries;  // products in array order, each one's builds in platform-name order
  std::int64_t created = 0;
  std::int64_t expires = 0;
  IndexTrust trust = IndexTrust::Unsigned;

  friend bool operator==(const SignedIndex&, const SignedIndex&) = default;
};

// A signed document may be used while now < expires and created <= now + 300: Expired when now
// is at or after expires, else FutureDated when created lies further ahead; none inside.
std::optional<FeedError> check_document_window(std::int64_t created, std::int64_t expires, std::int64_t now);

// Reads and checks a fetched index. `signature` is absent when no signature file exists. A
// missing, bad, expired or future-dated signature is no error: the trust says so. A document that
// breaks its format is one FeedError, and nothing of it is returned.
Result<SignedIndex, FeedError> parse_signed_index(std::string_view body, std::optional<std::string_view> signature,
                                                  bool allow_unsigned, std::int64_t now,
                                                  std::string_view expected_key_id, std::string_view key_text);

// The limits of one build (or one manifest file): version texts, revision, size and digests give
// InvalidRelease, the installer, release-notes and manifest addresses InvalidUrl.
std::optional<FeedError> validate_index_entry(const IndexEntry& entry);

}  // namespace tolvane::feed
