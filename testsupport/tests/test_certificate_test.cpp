/*
 * Reads back the PEM files that a TestCertificate leaves on disk and judges them with OpenSSL,
 * much as a TLS client would. One test verifies the chain, names and key, one the validity period,
 * and one that two objects share neither files nor certificate and that the folder goes with its
 * object. The files exist only while their object lives, so each test reads them inside its scope.
 */
#include "testsupport/test_certificate.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace tolvane::testsupport {
namespace {

// Returns the certificates in file order, or none if the file can't be opened. The loop stops at
// the first read that yields no certificate, so a damaged block looks like the end of the file;
// callers check the count for that reason.
std::vector<std::unique_ptr<X509, decltype(&X509_free)>> read_certs(const std::filesystem::path& path) {
  std::vector<std::unique_ptr<X509, decltype(&X509_free)>> certs;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.string().c_str(), "r"), BIO_free);
  if (!bio) {
    return certs;
  }
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    certs.emplace_back(cert, X509_free);
  }
  return certs;
}

// Seconds from now to `t`: negative in the past.
long seconds_from_now(const ASN1_TIME* t) {
  int days = 0;
  int seconds = 0;
  // A null start time means now. Both results carry the same sign, so an hour ago gives 0 days and
  // -3600 seconds.
  EXPECT_EQ(ASN1_TIME_diff(&days, &seconds, nullptr, t), 1);
  return days * 86400L + seconds;
}

TEST(TestCertificate, ServerCertificateIsSignedByTheCaForLocalhostAndItsAddress) {
  const TestCertificate certificate;
  const auto ca = read_certs(certificate.ca_file());
  const auto chain = read_certs(certificate.cert_file());
  ASSERT_EQ(ca.size(), 1u);
  ASSERT_EQ(chain.size(), 2u);  // the server certificate, then the CA
  X509* server = chain[0].get();

  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  X509_STORE_add_cert(store.get(), ca[0].get());
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
  // No intermediates are passed, so verification succeeds only if the CA in the store signed the
  // server certificate itself.
  ASSERT_EQ(X509_STORE_CTX_init(ctx.get(), store.get(), server, nullptr), 1);
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
  EXPECT_EQ(X509_verify_cert(ctx.get()), 1) << X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));

  EXPECT_EQ(X509_check_host(server, "localhost", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ip_asc(server, "127.0.0.1", 0), 1);
  // 0 means no match, while an internal error is negative, so comparing with 0 tells a refusal
  // from a failure.
  EXPECT_EQ(X509_check_host(server, "example.test", 0, 0, nullptr), 0);
  EXPECT_EQ(X509_check_ca(ca[0].get()), 1);
  EXPECT_EQ(X509_check_ca(server), 0);

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(X509_get_pubkey(server), EVP_PKEY_free);
  ASSERT_TRUE(key);
  EXPECT_TRUE(EVP_PKEY_is_a(key.get(), "EC"));
  EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 256);

  std::unique_ptr<BIO, decltype(&BIO_free)> key_file(BIO_new_file(certificate.key_file().string().c_str(), "r"),
                                                     BIO_free);
  ASSERT_TRUE(key_file);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> private_key(
      PEM_read_bio_PrivateKey(key_file.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  ASSERT_TRUE(private_key);
  EXPECT_EQ(X509_check_private_key(server, private_key.get()), 1);
}

TEST(TestCertificate, IsValidFromAnHourAgoForDays) {
  const TestCertificate certificate;
  for (const auto& path : {certificate.ca_file(), certificate.cert_file()}) {
    SCOPED_TRACE(path.string());
    const auto certs = read_certs(path);
    ASSERT_FALSE(certs.empty());
    const long starts = seconds_from_now(X509_get0_notBefore(certs[0].get()));
    const long ends = seconds_from_now(X509_get0_notAfter(certs[0].get()));
    // Allows a minute either way for the time between creation and this check: -3660 to -3540
    // seconds.
    EXPECT_LE(starts, -3600 + 60);
    EXPECT_GE(starts, -3600 - 60);
    EXPECT_GE(ends, 2 * 86400);
    EXPECT_LE(ends, 30 * 86400);
  }
}

TEST(TestCertificate, EachOneIsNewAndGoneWithItsObject) {
  std::filesystem::path folder;
  {
    const TestCertificate first;
    const TestCertificate second;
    EXPECT_NE(first.ca_file(), second.ca_file());
    const auto a = read_certs(first.ca_file());
    const auto b = read_certs(second.ca_file());
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Different paths alone would not show that the certificates differ, so their contents are
    // compared too.
    EXPECT_NE(X509_cmp(a[0].get(), b[0].get()), 0);
    folder = first.ca_file().parent_path();
    EXPECT_TRUE(std::filesystem::exists(first.key_file()));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace tolvane::testsupport
