/*
 * Checks a repository's published document before its products can be used. Parsing starts with
 * the configured address and key, settles the signature over the raw bytes, and then reads the
 * JSON and validates its format, time window, texts and addresses. The accepted products are
 * stamped with the document's id. Icon bytes are checked separately, against the size and digest
 * that the document states for them.
 */
#include "feed/repository_document.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <variant>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "feed/deployment_signing.h"
#include "feed/digest.h"
#include "feed/feed_address.h"
#include "feed/signature.h"
#include "model/json.h"

namespace tolvane::feed {

namespace {

// The eight bytes that open a PNG file. None of them is NUL, so the view built from the literal
// has the full length.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// These limits count UTF-8 bytes, not characters: 128 bytes hold 128 ASCII letters but 64 Arabic
// letters of two bytes each.
constexpr std::size_t kMaxNameBytes = 128;
constexpr std::size_t kMaxPublisherBytes = 256;
constexpr std::size_t kMaxAppIdBytes = 256;
constexpr std::size_t kMaxTaglineBytes = 1024;
constexpr std::size_t kMaxStatusBytes = 64;

// Covers the C0 controls, DEL and the C1 range. Tab and newline are included, so the checked texts
// are single lines.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Reads shape and types; the values are judged later by validate_repository_document. Broken JSON
// and a field that does not read both give nullopt.
std::optional<RepositoryDocument> read_document(std::string_view body) {
  Result<model::JsonValue> json = model::parse_json(body);
  if (!json) return std::nullopt;
  RepositoryDocument document;
  const Result<void> read = model::read_json_record(
      *json,
      {
          model::json_required("schema", document.schema),
          model::json_required("id", document.id),
          model::json_required("name", document.name, model::json_via(model::deserialize_localized)),
          model::json_required("publisher", document.publisher),
          model::json_required("created", document.created),
          model::json_required("expires", document.expires),
          model::json_required("products", document.products, model::json_via(model::deserialize_repository_products)),
      });
  if (!read) return std::nullopt;
  return document;
}

// The texts of one product, tests a to l: every failure is InvalidRelease.
bool product_texts_hold(const model::RepositoryProduct& product, std::unordered_set<std::string_view>& ids,
                        std::unordered_set<std::string_view>& app_ids) {
  // The chain stops at the first failed test. Each insert doubles as the duplicate test, so the
  // sets must be shared by all products of one document. The views they hold point into the
  // products, which must stay in place meanwhile.
  return is_repository_id(product.id) && ids.insert(product.id).second && app_ids.insert(product.app_id).second &&
         is_valid_text(product.name, kMaxNameBytes) && is_valid_text(product.app_id, kMaxAppIdBytes) &&
         !app_id_has_invalid_char(product.app_id) && is_valid_localized(product.category, kMaxNameBytes) &&
         is_valid_localized(product.tagline, kMaxTaglineBytes) && is_valid_text(product.status, kMaxStatusBytes) &&
         is_valid_text(product.stage, kMaxStatusBytes) && product.icon.size >= 1 && product.icon.size <= kMaxIconSize &&
         lower_sha256_hex(product.icon.sha256).has_value();
}

// The addresses of one product, tests m to p: every failure is InvalidUrl.
bool product_addresses_hold(const model::RepositoryProduct& product, bool allow_loopback_http) {
  // The loopback allowance reaches each address of the product through this one lambda, so icon,
  // page and source follow the same rule.
  const auto acceptable = [&](std::string_view url) { return validate_repository_url(url, allow_loopback_http); };
  if (!acceptable(product.icon.url) || !has_icon_extension(product.icon.url)) return false;
  if (!acceptable(product.page.en) || !acceptable(product.page.ar)) return false;
  const auto& source = product.source.value;
  if (const auto* channel = std::get_if<model::ProductSource::KesmarkChannel>(&source)) {
    return acceptable(channel->index);
  }
  if (const auto* pendry = std::get_if<model::ProductSource::PendryCatalog>(&source)) {
    return acceptable(pendry->index) && acceptable(pendry->catalog);
  }
  return true;  // a kind of source this version does not know is refused at install time
}

bool key_is_pinnable(const RepositoryConfig& repository) {
  // The core repository must carry both the built-in id and the built-in key. For others, a key
  // text that decodes to an Ed25519 point is enough.
  if (repository.core) {
    return repository.id == kCoreRepositoryId && repository.public_key == kBuiltinCatalogKeyText;
  }
  return is_ed25519_key_text(repository.public_key);
}

}  // namespace

Result<ParsedRepositoryDocument, FeedError> parse_repository_document(std::string_view body,
                                                                      std::optional<std::string_view> signature,
                                                                      const RepositoryConfig& repository,
                                                                      bool allow_unsigned, std::int64_t now) {
  if (!validate_repository_url(repository.url, allow_unsigned)) return FeedError::InvalidUrl;
  // Tested even when unsigned documents are allowed, so a repository with a malformed key fails
  // here whether or not a signature came with the body.
  if (!key_is_pinnable(repository)) return FeedError::InvalidRelease;
  if (body.size() > kMaxDocumentBytes) return FeedError::TooLarge;
  // The trust is settled before the body reaches the JSON reader.
  IndexTrust trust = IndexTrust::UnsignedAllowed;
  // A signature that is present must verify. Allowing unsigned documents excuses a missing
  // signature, not a bad one.
  if (signature) {
    if (signature->size() > kMaxSignatureBytes) return FeedError::TooLarge;
    if (!verify_detached_signature(body, *signature, key_id_of(repository.public_key), repository.public_key)) {
      return FeedError::SignatureInvalid;
    }
    trust = IndexTrust::Verified;
  } else if (!allow_unsigned) {
    return FeedError::Unsigned;
  }

  std::optional<RepositoryDocument> document = read_document(body);
  if (!document) return FeedError::Unreadable;
  if (const std::optional<FeedError> broken = validate_repository_document(*document, allow_unsigned, now)) {
    return *broken;
  }
  // An empty configured id accepts whatever valid id the document states; otherwise the two must
  // be equal.
  if (!repository.id.empty() && repository.id != document->id) return FeedError::InvalidRelease;
  // Overwrites whatever repo_id the reader left, so each product names the document it came from.
  for (model::RepositoryProduct& product : document->products) product.repo_id = document->id;
  return ParsedRepositoryDocument{std::move(*document), trust};
}

std::optional<FeedError> validate_repository_document(const RepositoryDocument& document, bool allow_unsigned,
                                                      std::int64_t now) {
  // The schema comes first, so a document of another format is reported as unsupported and not as
  // broken.
  if (document.schema != kRepositoryDocumentSchema) return FeedError::UnsupportedFormat;
  if (const std::optional<FeedError> window = check_document_window(document.created, document.expires, now)) {
    return window;
  }
  // Times before zero and windows that are empty or reversed are refused, so created must be
  // strictly below expires.
  if (document.created < 0 || document.created >= document.expires) return FeedError::InvalidRelease;
  if (!is_repository_id(document.id) || !is_valid_localized(document.name, kMaxNameBytes) ||
      !is_valid_text(document.publisher, kMaxPublisherBytes) || document.products.size() > kMaxRepositoryProducts) {
    return FeedError::InvalidRelease;
  }
  // Both sets live for the whole loop, which makes ids and app ids unique across the document.
  // Their views borrow from the document, which outlives them.
  std::unordered_set<std::string_view> ids;
  std::unordered_set<std::string_view> app_ids;
  for (const model::RepositoryProduct& product : document.products) {
    // Texts are tested before addresses within a product, but products go in order: a bad address
    // in the first is reported ahead of a bad text in the second.
    if (!product_texts_hold(product, ids, app_ids)) return FeedError::InvalidRelease;
    if (!product_addresses_hold(product, allow_unsigned)) return FeedError::InvalidUrl;
  }
  return std::nullopt;
}

// Refuses text that is too long, blank, not valid UTF-8 or holding a control character.
// Surrounding whitespace is not removed, and it counts towards the limit.
bool is_valid_text(std::string_view text, std::size_t max_bytes) {
  if (text.size() > max_bytes || trim_unicode_whitespace(text).empty()) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(text, pos);
    if (!c || is_control(c->code_point)) return false;
    pos += c->length;
  }
  return true;
}

bool is_valid_localized(const model::Localized& text, std::size_t max_bytes) {
  return is_valid_text(text.en, max_bytes) && is_valid_text(text.ar, max_bytes);
}

// An empty id has no invalid character and gives false; product_texts_hold catches emptiness
// through is_valid_text. Bytes outside ASCII are invalid.
bool app_id_has_invalid_char(std::string_view app_id) {
  return std::any_of(app_id.begin(), app_id.end(), [](char c) {
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || c == '.' || c == '-' || c == '_');
  });
}

// Looks at the end of the whole address, so "icon.PNG" passes and "icon.png?v=2" does not.
bool has_icon_extension(std::string_view url) {
  return ends_with_ignoring_ascii_case(url, ".png") || ends_with_ignoring_ascii_case(url, ".svg");
}

// Goes from cheap to costly: the two size tests spare the hashing of bytes that cannot match.
// nullopt means the icon is accepted.
std::optional<FeedError> verify_icon_bytes(const model::RepositoryIcon& icon, std::string_view bytes) {
  if (bytes.size() > kMaxIconSize) return FeedError::TooLarge;
  if (bytes.size() != icon.size) return FeedError::SizeMismatch;
  if (!equals_ignoring_ascii_case(sha256_hex(bytes), icon.sha256)) return FeedError::IntegrityFailed;
  // The address decides whether this test applies; an icon whose address ends in ".svg" has been
  // judged by size and digest alone.
  if (ends_with_ignoring_ascii_case(icon.url, ".png") && !bytes.starts_with(kPngSignature))
    return FeedError::InvalidRelease;
  return std::nullopt;
}

}  // namespace tolvane::feed
