#include <array>

#include "feed/signature_primitives.h"
#include "openssl_handles.h"

namespace tolvane::feed::detail {

namespace {

Bn from_decimal(const char* text) {
  BIGNUM* n = nullptr;
  BN_dec2bn(&n, text);
  return Bn(n);
}

}  // namespace

// RFC 8032, 5.1.3: y below p, and x² = (y² − 1) / (d·y² + 1) must have a root, which must not be
// 0 when the sign bit asks for an odd x. The root itself is not needed, only whether one exists
// (Euler's criterion).
bool is_ed25519_point(std::string_view key) {
  if (key.size() != 32) return false;
  std::array<unsigned char, 32> y_bytes{};
  for (std::size_t i = 0; i < y_bytes.size(); ++i) y_bytes[i] = static_cast<unsigned char>(key[i]);
  const bool x_odd = (y_bytes[31] & 0x80) != 0;
  y_bytes[31] &= 0x7f;

  const BnCtx ctx(BN_CTX_new());
  // p = 2^255 − 19 and d = −121665 / 121666 mod p.
  const Bn p = from_decimal("57896044618658097711785492504343953926634992332820282019728792003956564819949");
  const Bn d = from_decimal("37095705934669439343138083508754565189542113879843219016388785533085940283555");
  const Bn y(BN_lebin2bn(y_bytes.data(), static_cast<int>(y_bytes.size()), nullptr));
  const Bn one(BN_new()), y2(BN_new()), u(BN_new()), v(BN_new()), v_inverse(BN_new()), w(BN_new()), exponent(BN_new()),
      legendre(BN_new());
  if (!ctx || !p || !d || !y || !one || !y2 || !u || !v || !v_inverse || !w || !exponent || !legendre) return false;
  if (BN_cmp(y.get(), p.get()) >= 0) return false;
  if (BN_one(one.get()) != 1) return false;
  if (BN_mod_sqr(y2.get(), y.get(), p.get(), ctx.get()) != 1) return false;
  if (BN_mod_sub(u.get(), y2.get(), one.get(), p.get(), ctx.get()) != 1) return false;
  if (BN_mod_mul(v.get(), d.get(), y2.get(), p.get(), ctx.get()) != 1) return false;
  if (BN_mod_add(v.get(), v.get(), one.get(), p.get(), ctx.get()) != 1) return false;
  // d is not a square mod p, so d·y² + 1 is never 0 and always has an inverse.
  if (BN_mod_inverse(v_inverse.get(), v.get(), p.get(), ctx.get()) == nullptr) return false;
  if (BN_mod_mul(w.get(), u.get(), v_inverse.get(), p.get(), ctx.get()) != 1) return false;
  if (BN_is_zero(w.get())) return !x_odd;
  // w^((p − 1) / 2) is 1 exactly when w is a non-zero square.
  if (BN_sub(exponent.get(), p.get(), one.get()) != 1 || BN_rshift1(exponent.get(), exponent.get()) != 1) return false;
  if (BN_mod_exp(legendre.get(), w.get(), exponent.get(), p.get(), ctx.get()) != 1) return false;
  return BN_is_one(legendre.get()) == 1;
}

}  // namespace tolvane::feed::detail
