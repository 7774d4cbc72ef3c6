/*
 * Checks a detached signature. The signature file, a JSON object with a key id and a base64
 * signature, is parsed first, and its id must match both the caller's expected id and the one
 * derived from the key text. After that the tagged message is rebuilt and handed to Ed25519 or
 * P-256. A failure at any step comes back as plain false, without a reason.
 */
#include "feed/signature.h"

#include <optional>

#include "feed/base64.h"
#include "feed/deployment_signing.h"
#include "feed/digest.h"
#include "feed/signature_primitives.h"
#include "model/json.h"

namespace tolvane::feed {

Result<ReleaseSig> parse_release_sig(std::string_view text) {
  Result<model::JsonValue> document = model::parse_json(text);
  if (!document) return make_error(document.error());
  if (document->type() != model::JsonType::Object) return make_error("a signature file must be a JSON object");
  ReleaseSig sig;
  Result<void> read = model::read_json_record(*document, {
                                                             model::json_required("key_id", sig.key_id),
                                                             model::json_required("sig", sig.sig),
                                                         });
  if (!read) return make_error(read.error());
  return sig;
}

// Hashes the key's text as given, not its decoded bytes, so a stray newline or another base64
// spelling yields a different id.
std::string key_id_of(std::string_view key_text) { return sha256_hex(key_text).substr(0, 16); }

bool verify_detached_signature(std::string_view body, std::string_view signature_text, std::string_view expected_key_id,
                               std::string_view key_text) {
  const Result<ReleaseSig> sig = parse_release_sig(signature_text);
  if (!sig) return false;
  if (sig->key_id != expected_key_id) return false;
  // An id that is a longer prefix, the whole digest or in upper case never names the key.
  if (expected_key_id.size() != 16 || expected_key_id != key_id_of(key_text)) return false;

  // The signed bytes are the tag, one newline and then the unchanged body; a signature over the
  // body alone does not verify.
  std::string message;
  message.reserve(kSigningTag.size() + 1 + body.size());
  message.append(kSigningTag).append(1, '\n').append(body);

  const std::optional<std::string> key = decode_base64(key_text);
  if (!key) return false;
  const std::optional<std::string> signature = decode_base64(sig->sig);
  if (!signature) return false;
  // No SEC 1 point is 32 bytes long, so the length alone tells the two key types apart.
  if (key->size() == 32) return detail::verify_ed25519(message, *signature, *key);
  return detail::verify_p256_raw(message, *signature, *key);
}

std::string_view builtin_catalog_key() { return kBuiltinCatalogKeyText; }

}  // namespace tolvane::feed
