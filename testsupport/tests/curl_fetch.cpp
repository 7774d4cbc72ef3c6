/*
 * Performs one libcurl request and gathers what came back in a Fetched. fetch() sets the options,
 * then curl_easy_perform blocks while libcurl passes header lines to on_header and body bytes to
 * on_body, both writing to the same Fetched. A failed transfer doesn't throw: its code is returned
 * along with whatever had arrived.
 */
#include "curl_fetch.h"

#include <memory>
#include <string_view>

namespace tolvane::testsupport {
namespace {

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* fetched = static_cast<Fetched*>(user);
  fetched->body.append(data, size * count);
  ++fetched->pieces;
  // libcurl aborts the transfer if the returned count differs from what it handed over.
  return size * count;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* fetched = static_cast<Fetched*>(user);
  // The data isn't null-terminated, so the length has to be given.
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  if (line.rfind("HTTP/", 0) == 0) {
    fetched->headers.clear();  // a new answer, after a redirect
  } else if (const auto colon = line.find(':'); colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    // A value of nothing but spaces makes the search return npos, and erase then empties it.
    value.erase(0, value.find_first_not_of(' '));
    fetched->headers.emplace_back(line.substr(0, colon), value);
  }
  return size * count;
}

}  // namespace

Fetched fetch(const std::string& url, const FetchOptions& options) {
  Fetched fetched;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  for (const auto& header : options.headers) {
    // Appending returns the head of the list. The old head is released first, so that reset()
    // doesn't free nodes the list still uses.
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  }
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for timeouts, which don't go well with the server's threads
  // in the same process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &fetched);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &fetched);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca_file = options.ca_file.string();
  if (!ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
  }
  if (!options.range.empty()) {
    curl_easy_setopt(c, CURLOPT_RANGE, options.range.c_str());
  }
  if (options.head) {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  }
  if (!options.post.empty()) {
    // libcurl keeps the pointer and doesn't copy the text, so options.post has to last until the
    // transfer is over. The explicit size lets the body contain null bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, options.post.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.post.size()));
  }
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
  if (options.decode) {
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  }
  fetched.code = curl_easy_perform(c);
  // Read even after a failure: a transfer cut in the body still has the status of its answer.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &fetched.status);
  return fetched;
}

bool tls_matches_ip_addresses() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  // ssl_version is null when libcurl was built without TLS, and a string_view must not be made
  // from null.
  return !(info->ssl_version && std::string_view(info->ssl_version).find("Schannel") != std::string_view::npos);
}

}  // namespace tolvane::testsupport
