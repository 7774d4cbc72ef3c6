#pragma once
// A real HTTP client for the tests of the test servers: one libcurl request, its outcome kept.

#include <curl/curl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/test_server.h"

namespace tolvane::testsupport {

struct FetchOptions {
  std::filesystem::path ca_file{};     // extra trusted CA; peer and host checks stay on
  std::vector<std::string> headers{};  // "Name: value"
  std::string range{};                 // CURLOPT_RANGE, e.g. "10-"
  bool head = false;
  std::string post{};  // a POST with this body when not empty
  bool follow_redirects = false;
  bool decode = false;  // announce and decode every encoding curl knows
  long timeout_ms = 5000;
};

struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  Headers headers;  // of the last answer
  int pieces = 0;   // body deliveries to curl

  std::string header(std::string_view name) const { return header_value(headers, name); }
};

Fetched fetch(const std::string& url, const FetchOptions& options = {});

// False for curl's Schannel back-end, whose host check knows DNS names only, so that an address
// in a certificate's subject alternative names never matches there.
bool tls_matches_ip_addresses();

}  // namespace tolvane::testsupport
