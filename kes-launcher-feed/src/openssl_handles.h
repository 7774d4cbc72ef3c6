#pragma once
// Owning handles for the OpenSSL objects the feed library's checks create.

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <memory>
#include <string_view>

namespace tolvane::feed::detail {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

// The bytes of a text as OpenSSL takes them, never null (an empty view may have no data).
inline const unsigned char* openssl_bytes(std::string_view text) {
  static const unsigned char empty = 0;
  return text.empty() ? &empty : reinterpret_cast<const unsigned char*>(text.data());
}

// One-shot verification of a signature over a message with a prepared context.
inline bool digest_verify(EVP_MD_CTX* ctx, std::string_view signature, std::string_view message) {
  return EVP_DigestVerify(ctx, openssl_bytes(signature), signature.size(), openssl_bytes(message), message.size()) == 1;
}

}  // namespace tolvane::feed::detail
