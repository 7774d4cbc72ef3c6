#pragma once
// Detached signatures: the signature file beside every signed document, and the one routine that
// checks a document against it.

#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane::feed {

// A signature file: a JSON object with these two string members (others are ignored).
struct ReleaseSig {
  std::string key_id;  // 16 lower-case hexadecimal characters
  std::string sig;     // the signature bytes in base64

  friend bool operator==(const ReleaseSig&, const ReleaseSig&) = default;
};

// Reads a signature file: one object, white space around it only (no byte-order mark); a
// repeated, missing or non-string member makes it unreadable.
Result<ReleaseSig> parse_release_sig(std::string_view text);

// The id of a base64 key text: the first 16 characters of sha256_hex of the text as stored.
std::string key_id_of(std::string_view key_text);

// True only when `signature_text` is a ReleaseSig that carries `expected_key_id`, that id is the
// id of `key_text`, and the signature was made over kSigningTag, a line feed and `body` by that
// key (Ed25519 for a 32-byte key, P-256 ECDSA over SHA-256 otherwise). Every failure is false.
bool verify_detached_signature(std::string_view body, std::string_view signature_text, std::string_view expected_key_id,
                               std::string_view key_text);

// The built-in catalog and channel key text (P-256); tests verify with keys of their own instead.
std::string_view builtin_catalog_key();

}  // namespace tolvane::feed
