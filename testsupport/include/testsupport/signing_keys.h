#pragma once
// Keys generated at run time and the signatures tests make with them (never a stored private key).

#include <openssl/evp.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tolvane::testsupport {

enum class KeyType { Ed25519, P256 };

class TestKey {
 public:
  static TestKey generate(KeyType type);

  KeyType type() const { return type_; }
  std::string public_key() const;        // raw: 32 bytes, or the 65-byte uncompressed point
  std::string public_key_text() const;   // base64 of public_key()
  std::string compressed_point() const;  // P-256 only: the 33-byte SEC 1 form

  // Raw signature over a message: R‖s for Ed25519, r‖s (32 bytes each) for P-256.
  std::string sign_raw(std::string_view message) const;
  std::string sign_der(std::string_view message) const;  // P-256 only
  // Raw signature over the signing tag, a line feed and the body.
  std::string sign_document(std::string_view body) const;
  // A complete signature file for the body under this key's id.
  std::string signature_file(std::string_view body) const;

  // Ed25519 only: the secret scalar a (little-endian, 32 bytes) behind the public key.
  std::string ed25519_scalar() const;

 private:
  KeyType type_ = KeyType::Ed25519;
  std::shared_ptr<EVP_PKEY> key_;
};

// The parts one after another (GCC 12 misreports "literal" + std::string temporaries).
std::string concat(std::initializer_list<std::string_view> parts);
std::string encode_base64(std::string_view bytes);
std::string hex_decode(std::string_view hex);
// {"key_id":"…","sig":"…"} with the texts as given.
std::string signature_json(std::string_view key_id, std::string_view sig_base64);

// Ed25519 verification by OpenSSL alone, without the strict checks: shows what they add.
bool openssl_accepts_ed25519(std::string_view message, std::string_view signature, std::string_view key);

}  // namespace tolvane::testsupport
