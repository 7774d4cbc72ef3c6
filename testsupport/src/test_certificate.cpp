/*
 * Creates a throwaway certificate authority and a server certificate signed by it, and writes
 * both, with the server's key, as PEM files. The constructor does the work in a fixed order:
 * make_cert fills in the basic fields, add_extension adds to them, and sign comes last because the
 * signature covers all that went before. The authority has to be finished first, since the server
 * certificate takes its issuer name and key identifier from it. OpenSSL failures end in fail(),
 * which throws, and the unique_ptr aliases release what was made until then.
 */
#include "testsupport/test_certificate.h"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "openssl_path.h"

namespace tolvane::testsupport {
namespace {

// Starting an hour back keeps a clock that runs slightly behind from finding the certificate not
// yet valid.
constexpr long kStartsBefore = 60L * 60;       // seconds before now
constexpr long kValidFor = 3L * 24 * 60 * 60;  // seconds after now

// The free function is part of the type, so the aliases below need no deleter passed in and can't
// be paired with the wrong one at run time.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

[[noreturn]] void fail(const std::string& what) {
  char detail[256] = "no detail";
  // Takes the oldest queued error, usually the root cause. The rest of the queue is cleared so
  // that a later failure doesn't report a stale one.
  if (const unsigned long code = ERR_get_error(); code != 0) {
    ERR_error_string_n(code, detail, sizeof detail);
  }
  ERR_clear_error();
  throw std::runtime_error("test certificate: " + what + " (" + detail + ")");
}

// Fits OpenSSL functions that return exactly 1 for success. Those returning a pointer or a length,
// such as X509_sign, need a test of their own.
void check(int ok, const char* what) {
  if (ok != 1) {
    fail(what);
  }
}

KeyPtr make_key() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key) {
    fail("P-256 key generation failed");
  }
  return key;
}

// `value` is in the syntax of OpenSSL's configuration files, for example "critical,CA:TRUE". What
// "hash" and "keyid" resolve to comes from the certificates set in `ctx`.
void add_extension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  ExtPtr ext(X509V3_EXT_nconf_nid(nullptr, ctx, nid, value));
  if (!ext) {
    fail(std::string("bad extension ") + value);
  }
  // Position -1 appends. The certificate takes a copy, so `ext` still has to be freed here.
  check(X509_add_ext(cert, ext.get(), -1), "adding an extension failed");
}

// A version 3 certificate for `key` with a random serial and the test validity window. The
// issuer is `issuer` (its subject and key identifier), or the certificate itself when null.
CertPtr make_cert(EVP_PKEY* key, const char* common_name, X509* issuer) {
  CertPtr cert(X509_new());
  if (!cert) {
    fail("X509_new failed");
  }
  check(X509_set_version(cert.get(), X509_VERSION_3), "setting the version failed");

  // With at most 63 bits the serial fits in 8 bytes with the top bit clear, so its DER form needs
  // no padding byte.
  BnPtr serial(BN_new());
  if (!serial || BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()))) {
    fail("making a serial number failed");
  }
  if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kStartsBefore) ||
      !X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidFor)) {
    fail("setting the validity failed");
  }
  check(X509_set_pubkey(cert.get(), key), "setting the public key failed");

  // This points into the certificate, so the entries added below change it directly and there is
  // nothing to free.
  X509_NAME* subject = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tolvane tests"),
                                   -1, -1, 0),
        "setting the subject failed");
  check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                                   -1, 0),
        "setting the subject failed");
  // The name is copied, so a self-issued certificate needs its subject complete by now.
  check(X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject),
        "setting the issuer failed");
  return cert;
}

// True when the DER integer needs exactly 32 bytes and no padding byte: 249 to 255 bits.
bool plain_half(const BIGNUM* half) {
  // 248 bits would fit in 31 bytes, and at 256 bits the top bit is set, so DER puts a zero byte in
  // front and the number takes 33.
  const int bits = BN_num_bits(half);
  return bits >= 249 && bits <= 255;
}

// Signs until both halves of the ECDSA signature are exactly 32 bytes with the top bit clear.
// Wine's certificate chain check refuses some valid signatures whose r or s needs a padding byte
// or is shorter, which made HTTPS tests under Wine fail now and then; about one signature in four
// has the plain form, so a few tries suffice.
void sign(X509* cert, EVP_PKEY* issuer_key) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    // ECDSA signatures normally contain a fresh random number, so signing the same content again
    // gives another r and s. The new signature replaces the last one. The return value is the
    // signature's length, hence <= 0 and not check().
    if (X509_sign(cert, issuer_key, EVP_sha256()) <= 0) fail("signing failed");
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, cert);
    if (signature == nullptr) continue;
    // d2i_ECDSA_SIG moves the pointer it is given, so it gets this local one; the bytes stay the
    // certificate's.
    const unsigned char* der = ASN1_STRING_get0_data(signature);
    ECDSA_SIG* parsed = d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature));
    if (parsed == nullptr) continue;
    // r and s belong to `parsed`, so they are measured before it is freed.
    const bool plain = plain_half(ECDSA_SIG_get0_r(parsed)) && plain_half(ECDSA_SIG_get0_s(parsed));
    ECDSA_SIG_free(parsed);
    if (plain) return;
  }
  // With one signature in four fitting, 64 misses in a row have a chance of about one in a hundred
  // million.
  fail("no plainly encoded signature in 64 tries");
}

// Replaces an existing file. The file is flushed and closed when the returned pointer goes out of
// scope.
BioPtr open_for_writing(const std::filesystem::path& path) {
  BioPtr bio(BIO_new_file(openssl_path(path).c_str(), "w"));
  if (!bio) {
    fail("couldn't write " + path.string());
  }
  return bio;
}

void write_certs(const std::filesystem::path& path, std::initializer_list<X509*> certs) {
  BioPtr bio = open_for_writing(path);
  for (X509* cert : certs) {
    check(PEM_write_bio_X509(bio.get(), cert), "writing a certificate failed");
  }
}

void write_key(const std::filesystem::path& path, EVP_PKEY* key) {
  BioPtr bio = open_for_writing(path);
  // Without a cipher the key is written unencrypted, so a server can load it with no passphrase.
  check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), "writing the key failed");
}

}  // namespace

TestCertificate::TestCertificate() : TestCertificate("localhost", "DNS:localhost,IP:127.0.0.1") {}

// The three paths are built from dir_, so dir_ has to be initialised before them.
TestCertificate::TestCertificate(const std::string& common_name, const std::string& alt_names)
    : ca_file_(dir_ / "ca.pem"), cert_file_(dir_ / "server.pem"), key_file_(dir_ / "server-key.pem") {
  const KeyPtr ca_key = make_key();
  const CertPtr ca = make_cert(ca_key.get(), "Tolvane Test CA", nullptr);
  {
    X509V3_CTX ctx;
    // Issuer and subject are the same certificate here, since the authority signs itself.
    X509V3_set_ctx(&ctx, ca.get(), ca.get(), nullptr, nullptr, 0);
    add_extension(ca.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    // "hash" is computed from the public key that make_cert has set. The server certificate's
    // authority key identifier is copied from this extension, so it can't be left out.
    add_extension(ca.get(), &ctx, NID_subject_key_identifier, "hash");
    sign(ca.get(), ca_key.get());
  }

  const KeyPtr server_key = make_key();
  const CertPtr server = make_cert(server_key.get(), common_name.c_str(), ca.get());
  {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, ca.get(), server.get(), nullptr, nullptr, 0);
    add_extension(server.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(server.get(), &ctx, NID_key_usage, "critical,digitalSignature");
    add_extension(server.get(), &ctx, NID_ext_key_usage, "serverAuth");
    // Clients compare the host they connect to with these names, so a host or address missing from
    // alt_names fails verification.
    add_extension(server.get(), &ctx, NID_subject_alt_name, alt_names.c_str());
    add_extension(server.get(), &ctx, NID_subject_key_identifier, "hash");
    add_extension(server.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    sign(server.get(), ca_key.get());
  }

  write_certs(ca_file_, {ca.get()});
  // The server's own certificate has to come first: TLS servers take the first one in the file as
  // theirs and the rest as the chain.
  write_certs(cert_file_, {server.get(), ca.get()});
  // The authority's key is not written, so once the constructor returns nothing more can be signed
  // with it.
  write_key(key_file_, server_key.get());
}

}  // namespace tolvane::testsupport
