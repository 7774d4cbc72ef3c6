/*
 * Makes throwaway Ed25519 and P-256 keys with OpenSSL and signs test data in the encodings the
 * feed code deals with. A key is generated once and shared by its methods: the public key is
 * exported raw, then as base64 text, from which the key id in a signature file is derived. Signing
 * goes through one digest helper, and P-256 results are converted from DER to fixed-width form.
 * OpenSSL failures in key and signing steps throw, so a broken setup stops the test.
 */
#include "testsupport/signing_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

#include "feed/deployment_signing.h"
#include "feed/signature.h"

namespace tolvane::testsupport {

namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Turns a DER ECDSA signature into 64 bytes, r then s, each 32 bytes big-endian.
std::string raw_from_der(std::string_view der) {
  const unsigned char* cursor = bytes_of(der);
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
      d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(der.size())), ECDSA_SIG_free);
  require(sig != nullptr, "DER signature");
  std::string raw(64, '\0');
  // DER drops leading zero bytes, so the numbers are padded back on the left: an r that fits in 31
  // bytes gets one zero in front, and s still starts at byte 32.
  require(BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(raw.data()), 32) == 32, "r");
  require(BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32) == 32, "s");
  return raw;
}

// `md` is null for Ed25519, which hashes internally and takes no separate digest.
std::string digest_sign(EVP_PKEY* key, const EVP_MD* md, std::string_view message) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  require(ctx && EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key) == 1, "sign init");
  std::size_t length = 0;
  // With a null output this only reports the size to allocate.
  require(EVP_DigestSign(ctx.get(), nullptr, &length, bytes_of(message), message.size()) == 1, "sign size");
  std::string out(length, '\0');
  require(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, bytes_of(message),
                         message.size()) == 1,
          "sign");
  // For ECDSA the first size is an upper limit and the DER result can be shorter; the second call
  // has set the true length.
  out.resize(length);
  return out;
}

}  // namespace

TestKey TestKey::generate(KeyType type) {
  TestKey key;
  key.type_ = type;
  EVP_PKEY* raw = type == KeyType::Ed25519 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")
                                           : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  require(raw != nullptr, "key generation");
  // The deleter is given here because the key is a shared or unique handle to a C object that
  // OpenSSL must free.
  key.key_.reset(raw, EVP_PKEY_free);
  return key;
}

// Gives 32 raw bytes for Ed25519, or the 65-byte uncompressed point for P-256: 0x04, then X and Y
// at 32 bytes each.
std::string TestKey::public_key() const {
  if (type_ == KeyType::Ed25519) {
    std::string out(32, '\0');
    std::size_t length = out.size();
    require(EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(out.data()), &length) == 1 &&
                length == 32,
            "Ed25519 public key");
    return out;
  }
  std::string out(65, '\0');
  std::size_t length = 0;
  require(EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                                          reinterpret_cast<unsigned char*>(out.data()), out.size(), &length) == 1 &&
              length == 65 && out[0] == 0x04,
          "P-256 public point");
  return out;
}

std::string TestKey::public_key_text() const { return encode_base64(public_key()); }

std::string TestKey::compressed_point() const {
  const std::string point = public_key();
  // The prefix records whether Y is odd. Y's last byte is at index 64, so a value ending in 0x07
  // gives 0x03 and one ending in 0x08 gives 0x02; X follows from bytes 1 to 32.
  std::string compressed(1, static_cast<char>((static_cast<unsigned char>(point[64]) & 1) ? 0x03 : 0x02));
  compressed.append(point, 1, 32);
  return compressed;
}

std::string TestKey::sign_raw(std::string_view message) const {
  if (type_ == KeyType::Ed25519) return digest_sign(key_.get(), nullptr, message);
  return raw_from_der(sign_der(message));
}

std::string TestKey::sign_der(std::string_view message) const {
  require(type_ == KeyType::P256, "DER signatures are ECDSA only");
  return digest_sign(key_.get(), EVP_sha256(), message);
}

std::string TestKey::sign_document(std::string_view body) const {
  // The signature covers the tag, a newline and the body, so a signature over the bare body does
  // not match.
  std::string message(feed::kSigningTag);
  message.push_back('\n');
  message.append(body);
  return sign_raw(message);
}

std::string TestKey::signature_file(std::string_view body) const {
  return signature_json(feed::key_id_of(public_key_text()), encode_base64(sign_document(body)));
}

// Derives the secret scalar from the seed as Ed25519 does: the first half of its SHA-512 hash,
// with bits fixed as below.
std::string TestKey::ed25519_scalar() const {
  require(type_ == KeyType::Ed25519, "Ed25519 only");
  unsigned char seed[32];
  std::size_t length = sizeof seed;
  require(EVP_PKEY_get_raw_private_key(key_.get(), seed, &length) == 1 && length == 32, "Ed25519 seed");
  unsigned char hash[64];
  SHA512(seed, sizeof seed, hash);
  // Clears the lowest three bits, making the little-endian scalar a multiple of 8; the next two
  // lines clear its top bit and set the one below.
  hash[0] &= 248;
  hash[31] &= 127;
  hash[31] |= 64;
  return std::string(reinterpret_cast<const char*>(hash), 32);
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out.append(part);
  return out;
}

std::string encode_base64(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus the terminating zero that
  // EVP_EncodeBlock writes: 4 bytes need 8 + 1. The resize then drops the terminator.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes_of(bytes), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string hex_decode(std::string_view hex) {
  require(hex.size() % 2 == 0, "odd hex length");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// The values are inserted unescaped, so a quote or backslash in them would change the JSON.
std::string signature_json(std::string_view key_id, std::string_view sig_base64) {
  return concat({"{\"key_id\":\"", key_id, "\",\"sig\":\"", sig_base64, "\"}"});
}

// Gives OpenSSL's own verdict to compare with. A key it cannot load counts as a rejection, not an
// exception.
bool openssl_accepts_ed25519(std::string_view message, std::string_view signature, std::string_view key) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes_of(key), key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  static const unsigned char empty = 0;
  // An empty view may hold a null pointer, so OpenSSL gets the address of a real byte with length
  // 0.
  const unsigned char* data = message.empty() ? &empty : bytes_of(message);
  return EVP_DigestVerify(ctx.get(), bytes_of(signature), signature.size(), data, message.size()) == 1;
}

}  // namespace tolvane::testsupport
