/*
 * Turns the bytes of a channel index and an optional detached signature into a SignedIndex: a list
 * of checked entries plus a verdict on the document. parse_signed_index caps the sizes, settles
 * the signature, reads the JSON into wire records, then turns each build into an IndexEntry that
 * validate_index_entry must accept. Malformed or inconsistent content ends in an error, whereas a
 * missing or bad signature or a date outside the window only marks the result. Callers therefore
 * have to look at the verdict, which trust_error translates into a FeedError.
 */
#include "feed/channel_index.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "feed/channel_record_readers.h"
#include "feed/feed_address.h"
#include "feed/repository_list.h"
#include "feed/signature.h"
#include "model/json.h"

namespace tolvane::feed {

namespace {

constexpr std::uint32_t kIndexSchema = 2;

bool is_sha256_text(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), is_hex_digit);
}

// One part of an upstream version: digits, no leading zero unless it is "0", within 32 bits.
std::optional<std::uint32_t> version_part(std::string_view text) {
  // Ten digits is the length of 4294967295, the largest 32-bit value. With this cap value stays at
  // or below 9999999999, so the 64-bit sum cannot overflow and one range test after the loop is
  // enough: 4294967296 is refused there.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// X.Y.N for an upstream version X.Y.Z, with N = 100 × Z + revision; none when the version or the
// revision breaks its limits.
std::optional<std::string> machine_version_of(std::string_view upstream, std::uint32_t revision) {
  const std::size_t first = upstream.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = upstream.find('.', first + 1);
  if (second == std::string_view::npos || upstream.find('.', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const auto x = version_part(upstream.substr(0, first));
  const auto y = version_part(upstream.substr(first + 1, second - first - 1));
  const auto z = version_part(upstream.substr(second + 1));
  if (!x || !y || !z) return std::nullopt;
  // With Z at most 654 and the revision at most 99, N never exceeds 100 × 654 + 99 = 65499.
  if (*x > 255 || *y > 255 || *z > 654) return std::nullopt;
  // The range keeps the revisions of one Z from running into the next: 1.2.3 with revision 4 gives
  // 1.2.304, while revision 100 would give 1.2.400, in the hundred that belongs to Z = 4.
  if (revision < 1 || revision > 99) return std::nullopt;
  return std::to_string(*x) + "." + std::to_string(*y) + "." + std::to_string(100 * *z + revision);
}

// wire.version is not carried over; parse_signed_index compares it with machine_version before it
// hands the record in.
IndexEntry entry_from_wire(WireEntry wire) {
  IndexEntry entry;
  entry.product = std::move(wire.product);
  entry.platform = wire.platform;
  entry.upstream_version = std::move(wire.upstream_version);
  entry.revision = wire.revision;
  entry.machine_version = std::move(wire.machine_version);
  entry.url = std::move(wire.url);
  // Both digests are brought to lower case, the form hex_lower writes, so that a text comparison
  // does not depend on how the index spelled them.
  entry.artifact_sha256 = lower_ascii_letters(wire.artifact_sha256);
  entry.size = wire.size;
  entry.min_os = std::move(wire.min_os);
  entry.requirements = std::move(wire.requirements);
  entry.published = wire.published;
  entry.release_notes = std::move(wire.release_notes);
  entry.sha256 = lower_ascii_letters(wire.sha256);
  entry.manifest_url = std::move(wire.manifest_url);
  return entry;
}

struct WireIndex {
  std::uint32_t schema = 0;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  std::vector<WireProduct> products;
};

// A JSON syntax error and a record that does not fit both come back as none, so the caller reports
// Unreadable for either.
std::optional<WireIndex> read_wire_index(std::string_view body) {
  Result<model::JsonValue> document = model::parse_json(body);
  if (!document) return std::nullopt;
  WireIndex index;
  Result<void> read =
      model::read_json_record(*document, {
                                             model::json_required("schema", index.schema),
                                             model::json_required("created", index.created),
                                             model::json_required("expires", index.expires),
                                             model::json_required("products", index.products, read_wire_products),
                                         });
  if (!read) return std::nullopt;
  return index;
}

}  // namespace

bool is_trusted(IndexTrust trust) { return trust == IndexTrust::Verified || trust == IndexTrust::UnsignedAllowed; }

std::optional<FeedError> trust_error(IndexTrust trust) {
  if (is_trusted(trust)) return std::nullopt;
  // The cast holds only while the refused IndexTrust values have the same numbers as the FeedError
  // values of the same names. The test above keeps the two accepted values away from it.
  return static_cast<FeedError>(static_cast<std::uint8_t>(trust));
}

std::optional<FeedError> check_document_window(std::int64_t created, std::int64_t expires, std::int64_t now) {
  // The end is exclusive and judged first: with expires = 1000, now = 1000 is already Expired,
  // whatever created says.
  if (now >= expires) return FeedError::Expired;
  // A plain sum would overflow for a now near the 64-bit maximum, which is undefined for signed
  // integers, so the limit is clamped. The allowance lets a document pass when this clock runs a
  // little behind the one that dated it.
  const std::int64_t latest_created = now > std::numeric_limits<std::int64_t>::max() - kMaxClockSkewSeconds
                                          ? std::numeric_limits<std::int64_t>::max()
                                          : now + kMaxClockSkewSeconds;
  if (created > latest_created) return FeedError::FutureDated;
  return std::nullopt;
}

Result<SignedIndex, FeedError> parse_signed_index(std::string_view body, std::optional<std::string_view> signature,
                                                  bool allow_unsigned, std::int64_t now,
                                                  std::string_view expected_key_id, std::string_view key_text) {
  if (body.size() > kMaxDocumentBytes) return FeedError::TooLarge;
  // Both caps and the signature check come before the body reaches the JSON reader.
  IndexTrust trust = allow_unsigned ? IndexTrust::UnsignedAllowed : IndexTrust::Unsigned;
  // A signature that is present decides alone: if it fails, the verdict is SignatureInvalid even
  // with allow_unsigned set, because that switch covers just the case of no signature.
  if (signature) {
    if (signature->size() > kMaxSignatureBytes) return FeedError::TooLarge;
    trust = verify_detached_signature(body, *signature, expected_key_id, key_text) ? IndexTrust::Verified
                                                                                   : IndexTrust::SignatureInvalid;
  }

  std::optional<WireIndex> wire = read_wire_index(body);
  if (!wire) return FeedError::Unreadable;
  if (wire->schema != kIndexSchema) return FeedError::UnsupportedFormat;
  if (wire->created < 0 || wire->expires <= wire->created) return FeedError::InvalidRelease;
  // The dates are judged only for an accepted document, so that Expired or FutureDated does not
  // replace an Unsigned or SignatureInvalid verdict.
  if (is_trusted(trust)) {
    if (const std::optional<FeedError> window = check_document_window(wire->created, wire->expires, now)) {
      trust = *window == FeedError::Expired ? IndexTrust::Expired : IndexTrust::FutureDated;
    }
  }

  SignedIndex index{{}, wire->created, wire->expires, trust};
  std::unordered_set<std::string> seen_ids;
  for (WireProduct& product : wire->products) {
    // A repeated product id refuses the whole index, since insert reports false for an id already
    // in the set.
    if (!is_repository_id(product.id) || !seen_ids.insert(product.id).second) return FeedError::InvalidRelease;
    // The map yields its builds in byte order of the platform names.
    for (auto& [name, build] : product.platforms) {
      // Each build repeats its product id and platform, and both must agree with where it is
      // filed: a build that says linux-x64 under the key macos-x64 is refused. These comparisons
      // have to come before the std::move below, after which the strings of build can no longer be
      // relied on.
      const std::optional<Platform> platform = platform_from_wire_name(name);
      if (!platform || build.product != product.id || build.platform != *platform ||
          build.version != build.machine_version) {
        return FeedError::InvalidRelease;
      }
      IndexEntry entry = entry_from_wire(std::move(build));
      if (const std::optional<FeedError> invalid = validate_index_entry(entry)) return *invalid;
      index.entries.push_back(std::move(entry));
    }
  }
  return index;
}

std::optional<FeedError> validate_index_entry(const IndexEntry& entry) {
  // The stated machine version is compared with one rebuilt from the upstream version and the
  // revision, so the three fields cannot disagree.
  const std::optional<std::string> machine_version = machine_version_of(entry.upstream_version, entry.revision);
  if (!machine_version || entry.machine_version != *machine_version) return FeedError::InvalidRelease;
  if (entry.size < 1) return FeedError::InvalidRelease;
  if (!is_sha256_text(entry.artifact_sha256)) return FeedError::InvalidRelease;
  if (entry.sha256 && !is_sha256_text(*entry.sha256)) return FeedError::InvalidRelease;
  if (!is_safe_relative_path(entry.url)) return FeedError::InvalidUrl;
  for (const auto& [language, path] : entry.release_notes) {
    if (!is_safe_relative_path(path)) return FeedError::InvalidUrl;
  }
  if (entry.manifest_url) {
    // Only the outcome counts here: the resolved path is dropped and the entry keeps the address
    // as written. Unlike url, this field may also hold an absolute address.
    if (Result<std::string, FeedError> manifest = resolve_artifact_url(*entry.manifest_url); !manifest)
      return manifest.error();
  }
  return std::nullopt;
}

}  // namespace tolvane::feed
