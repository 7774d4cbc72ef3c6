// The HTTP library the engine is linked with: HTTP and HTTPS alone, TLS through the system's own
// stack, gzip and deflate, and none of the protocols, name rules or codecs that would bring more
// libraries into the program than it uses.

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::native {
namespace {

const curl_version_info_data& library() { return *curl_version_info(CURLVERSION_NOW); }

bool uses_schannel() {
  return library().ssl_version != nullptr &&
         std::string_view(library().ssl_version).find("Schannel") != std::string_view::npos;
}

TEST(HttpLibrary, SpeaksHttpAndHttpsAlone) {
  std::vector<std::string> protocols;
  for (const char* const* protocol = library().protocols; *protocol != nullptr; ++protocol)
    protocols.emplace_back(*protocol);
  EXPECT_THAT(protocols, testing::UnorderedElementsAre("http", "https"));
}

TEST(HttpLibrary, HasOnlyTheFeaturesTheEngineUses) {
  struct Case {
    int bit;
    const char* name;
    bool present;
  };
  const Case cases[] = {
      {CURL_VERSION_SSL, "TLS", true},
      {CURL_VERSION_LIBZ, "gzip and deflate", true},
      {CURL_VERSION_IPV6, "IPv6", true},
      {CURL_VERSION_ASYNCHDNS, "name look-ups off the calling thread", true},
      {CURL_VERSION_THREADSAFE, "thread-safe set-up", true},
      {CURL_VERSION_BROTLI, "brotli", false},
      {CURL_VERSION_ZSTD, "zstd", false},
      {CURL_VERSION_HTTP2, "HTTP/2", false},
      {CURL_VERSION_HTTP3, "HTTP/3", false},
      {CURL_VERSION_IDN, "international domain names", false},
      {CURL_VERSION_PSL, "public suffix list", false},
      // Kerberos through a GSS-API library (krb5 on Linux); Windows has its own, in the system.
      {CURL_VERSION_GSSAPI, "GSS-API", false},
  };
  for (const Case& c : cases) EXPECT_EQ((library().features & c.bit) != 0, c.present) << c.name;
  EXPECT_EQ(library().libssh_version, nullptr);
  EXPECT_EQ(library().libidn, nullptr);
}

TEST(HttpLibrary, TrustsTheSystemsCertificatesByDefault) {
  ASSERT_NE(library().ssl_version, nullptr);
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  char* ca_file = nullptr;
  char* ca_folder = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CAINFO, &ca_file);
  curl_easy_getinfo(easy, CURLINFO_CAPATH, &ca_folder);
  if (uses_schannel()) {
    // The Windows certificate store, with no file or folder of its own.
    EXPECT_EQ(ca_file, nullptr);
    EXPECT_EQ(ca_folder, nullptr);
  } else {
    EXPECT_THAT(library().ssl_version, testing::StartsWith("OpenSSL/"));
    ASSERT_NE(ca_file, nullptr);
    ASSERT_NE(ca_folder, nullptr);
    EXPECT_STREQ(ca_file, "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_STREQ(ca_folder, "/etc/ssl/certs");
  }
  curl_easy_cleanup(easy);
}

}  // namespace
}  // namespace tolvane::native
