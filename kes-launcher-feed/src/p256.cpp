#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "feed/signature_primitives.h"
#include "openssl_handles.h"

namespace tolvane::feed::detail {

namespace {

// The order n of the P-256 group, big-endian.
constexpr std::array<std::uint8_t, 32> kGroupOrder{0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff,
                                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xbc, 0xe6, 0xfa, 0xad, 0xa7, 0x17,
                                                   0x9e, 0x84, 0xf3, 0xb9, 0xca, 0xc2, 0xfc, 0x63, 0x25, 0x51};

// 1 ≤ value ≤ n − 1 for a 32-byte big-endian integer.
bool is_valid_scalar(std::string_view value) {
  const auto bytes = reinterpret_cast<const std::uint8_t*>(value.data());
  if (std::all_of(bytes, bytes + 32, [](std::uint8_t b) { return b == 0; })) return false;
  return std::lexicographical_compare(bytes, bytes + 32, kGroupOrder.begin(), kGroupOrder.end());
}

// SEC 1 knows the identity (a single 0x00), compressed (0x02, 0x03) and uncompressed (0x04)
// points; the identity is never a key.
bool has_point_length(std::string_view point) {
  if (point.empty()) return false;
  const auto tag = static_cast<std::uint8_t>(point[0]);
  if (tag == 0x04) return point.size() == 65;
  if (tag == 0x02 || tag == 0x03) return point.size() == 33;
  return false;
}

struct EcdsaSigFree {
  void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); }
};
struct OpensslFree {
  void operator()(unsigned char* bytes) const { OPENSSL_free(bytes); }
};

// The key of a SEC 1 point, or null when the point does not decode to a point on the curve.
Pkey p256_key(std::string_view point) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
  char group[] = "prime256v1";
  std::string encoded(point);  // OSSL_PARAM takes a mutable buffer
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, encoded.data(), encoded.size()),
      OSSL_PARAM_construct_end(),
  };
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params) != 1) return nullptr;
  Pkey key(raw);
  // Decoding already refuses points off the curve; the public check says so for every form.
  PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!check || EVP_PKEY_public_check(check.get()) != 1) return nullptr;
  return key;
}

// OpenSSL verifies ECDSA signatures in their DER form only.
std::string der_signature(std::string_view raw) {
  std::unique_ptr<ECDSA_SIG, EcdsaSigFree> sig(ECDSA_SIG_new());
  if (!sig) return {};
  BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr);
  BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr);
  if (!r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return {};
  }
  unsigned char* der = nullptr;
  const int length = i2d_ECDSA_SIG(sig.get(), &der);
  if (length <= 0) return {};
  std::unique_ptr<unsigned char, OpensslFree> owned(der);
  return std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
}

}  // namespace

bool verify_p256_raw(std::string_view message, std::string_view signature, std::string_view point) {
  if (!has_point_length(point)) return false;
  const Pkey key = p256_key(point);
  if (!key) return false;
  if (signature.size() != 64) return false;
  if (!is_valid_scalar(signature.substr(0, 32)) || !is_valid_scalar(signature.substr(32))) return false;

  const std::string der = der_signature(signature);
  const MdCtx ctx(EVP_MD_CTX_new());
  if (der.empty() || !ctx) return false;
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  return digest_verify(ctx.get(), der, message);
}

}  // namespace tolvane::feed::detail
