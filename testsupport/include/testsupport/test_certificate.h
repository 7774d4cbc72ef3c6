#pragma once
// A certificate authority and a server certificate made at run time, for local HTTPS tests.
// A client trusts the servers of a test by taking ca_file() as an extra trusted CA file and
// verifies peers and host names as usual.

#include <filesystem>
#include <string>

#include "testsupport/temp_dir.h"

namespace tolvane::testsupport {

class TestCertificate {
 public:
  // Makes a P-256 CA and a P-256 server certificate it signs, for DNS:localhost and
  // IP:127.0.0.1, valid from an hour ago for three days, and writes them as PEM files into a
  // temporary folder of their own. Throws std::runtime_error when OpenSSL fails.
  TestCertificate();
  // The same for another server name: `common_name` and the subjectAltName text (e.g.
  // "DNS:other.test"), so that a client reaching 127.0.0.1 or localhost finds another name.
  TestCertificate(const std::string& common_name, const std::string& alt_names);

  const std::filesystem::path& ca_file() const { return ca_file_; }      // the CA certificate
  const std::filesystem::path& cert_file() const { return cert_file_; }  // server certificate, then the CA
  const std::filesystem::path& key_file() const { return key_file_; }    // server private key

 private:
  TempDir dir_;
  std::filesystem::path ca_file_;
  std::filesystem::path cert_file_;
  std::filesystem::path key_file_;
};

}  // namespace tolvane::testsupport
