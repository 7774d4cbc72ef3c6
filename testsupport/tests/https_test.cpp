/*
 * Checks the HTTPS side of the test servers with real libcurl requests. The tests start one or
 * more TestServers on free ports, register handlers, fetch with a chosen CA file, and compare the
 * outcome with what was served and, in two of them, with the server's request log. Between them
 * they cover verification by name and address, refusal of an unknown authority, a certificate
 * shared by two servers, and ranges and cuts over TLS.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "curl_fetch.h"
#include "testsupport/test_certificate.h"
#include "testsupport/test_server.h"

namespace tolvane::testsupport {
namespace {

TEST(HttpsServer, IsVerifiedAgainstItsCaByHostNameAndByAddress) {
  TestServer server(Scheme::Https);
  server.on("GET", "/index.json", [](const Request&) { return text_answer("{}", 200, "application/json"); });

  EXPECT_EQ(server.base_url(), "https://localhost:" + std::to_string(server.port()));
  EXPECT_EQ(server.ip_base_url(), "https://127.0.0.1:" + std::to_string(server.port()));
  ASSERT_FALSE(server.ca_file().empty());

  std::vector<std::string> bases = {server.base_url()};
  // Where the TLS back-end can't match addresses, only the host name is tried, and the count
  // checked at the end shrinks with the list.
  if (tls_matches_ip_addresses()) {
    bases.push_back(server.ip_base_url());
  }
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    const Fetched fetched = fetch(base + "/index.json", {.ca_file = server.ca_file()});
    // ASSERT and not EXPECT, because status and body mean nothing after a failed transfer.
    ASSERT_EQ(fetched.code, CURLE_OK) << curl_easy_strerror(fetched.code);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "{}");
  }
  ASSERT_EQ(server.requests().size(), bases.size());
  EXPECT_EQ(server.requests()[0].path, "/index.json");
}

TEST(HttpsServer, IsRefusedByAClientThatDoesNotTrustItsCa) {
  TestServer server(Scheme::Https);
  server.on_any([](const Request&) { return text_answer("secret"); });
  // Made for the same names as the server's certificate but with another authority key, so trust
  // is the one thing that differs.
  const TestCertificate stranger;

  const Fetched refused = fetch(server.url("/"), {.ca_file = stranger.ca_file()});
  EXPECT_EQ(refused.code, CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_EQ(refused.body, "");
  // The client gives up during the TLS handshake, before it sends a request, so nothing reaches
  // the log.
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpsServer, ServersCanShareOneCertificate) {
  const auto certificate = std::make_shared<const TestCertificate>();
  TestServer mirror(certificate);
  TestServer origin(certificate);
  mirror.on("GET", "/file", [](const Request&) { return text_answer("from the mirror"); });
  // The handler refers to `mirror`, which is declared first and so destroyed last, after `origin`
  // has stopped. Both servers are covered by the one CA file, so the redirect verifies too.
  origin.on("GET", "/file", [&](const Request&) { return redirect_answer(302, mirror.url("/file")); });

  EXPECT_EQ(origin.ca_file(), mirror.ca_file());
  const Fetched fetched = fetch(origin.url("/file"), {.ca_file = certificate->ca_file(), .follow_redirects = true});
  ASSERT_EQ(fetched.code, CURLE_OK) << curl_easy_strerror(fetched.code);
  EXPECT_EQ(fetched.body, "from the mirror");
}

TEST(HttpsServer, RangeAndDroppedConnectionOverTls) {
  TestServer server(Scheme::Https);
  const std::string file(4096, 'z');
  // The range is applied first and the cut second, so the 1000 bytes count from the start of the
  // slice.
  server.on("GET", "/setup.msi", [file](const Request& r) { return dropped_after(file_answer(r, file), 1000); });

  // "96-" of 4096 bytes promises 4000, of which 1000 arrive before the connection closes.
  const Fetched dropped = fetch(server.url("/setup.msi"), {.ca_file = server.ca_file(), .range = "96-"});
  EXPECT_EQ(dropped.status, 206);
  EXPECT_EQ(dropped.header("Content-Range"), "bytes 96-4095/4096");
  EXPECT_EQ(dropped.body.size(), 1000u);
  // Without a TLS close the client may report the cut as a partial file or as a receive error.
  EXPECT_TRUE(dropped.code == CURLE_PARTIAL_FILE || dropped.code == CURLE_RECV_ERROR)
      << curl_easy_strerror(dropped.code);
}

}  // namespace
}  // namespace tolvane::testsupport
