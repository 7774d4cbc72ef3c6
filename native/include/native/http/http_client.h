#pragma once
// One configuration of the HTTP client (time-outs, redirects, proxy, user agent) and the transfer
// that every request of the program runs through it: the answer's head is handed over first, so
// the caller judges the status before any body is read, then the body piece by piece.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "native/http/proxy.h"

namespace tolvane::native {

// Header names in lower case, values with the surrounding spaces and tabs removed, in the order
// received.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A redirect's `location` resolved against the address it came from, `base`; none when it does
// not make an http or https address.
std::optional<std::string> resolve_location(const std::string& base, std::string_view location);

// The first value of `name` (lower case), counted as present only when it consists of visible
// ASCII characters and tabs.
std::optional<std::string_view> header_value(const HeaderList& headers, std::string_view name);

// A header integer: trimmed of white space, a signed 64-bit decimal with an optional sign.
std::optional<std::int64_t> parse_header_integer(std::string_view text);
// A length: an unsigned 64-bit decimal with an optional "+", no white space.
std::optional<std::uint64_t> parse_header_unsigned(std::string_view text);

// The "content-range" of a partial answer.
struct ContentRange {
  std::uint64_t start = 0;
  std::optional<std::uint64_t> total;  // none for "*"
};

// "bytes START-END/TOTAL" with TOTAL a number or "*", white space trimmed around the parts; END is
// not looked at. None for anything else.
std::optional<ContentRange> parse_content_range(std::string_view text);

struct HttpClientConfig {
  using Limit = std::chrono::milliseconds;  // zero: no limit

  Limit total_limit{0};    // the whole call, redirects included
  Limit connect_limit{0};  // each connection
  Limit head_limit{0};     // from the start of a request until its answer's head has arrived
  Limit body_limit{0};     // from the head until the end of the body
  int max_redirects = 0;   // reached: the redirect itself is the answer
  std::string user_agent;
  std::optional<Proxy> proxy;  // none: a direct connection, whatever the environment says
  // A CA certificate file trusted instead of the system's store. Only tests set it.
  std::filesystem::path trusted_ca_file;
};

// A configured client. Copies share the configuration and the name and TLS session caches, and
// may be used from several threads at once; open connections are kept per thread and reused by
// that thread's next transfers.
class HttpClient {
 public:
  HttpClient();  // the client's default configuration
  explicit HttpClient(HttpClientConfig config);

  const HttpClientConfig& config() const;

  struct Shared;
  const std::shared_ptr<Shared>& shared() const { return shared_; }

 private:
  std::shared_ptr<Shared> shared_;
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "HEAD"
  std::string url;
  HeaderList headers;          // sent with every hop, redirects included
  bool decode_content = true;  // ask for and decode compressed bodies
  // A header sent only to addresses that begin with `credential_prefix` (checked again for
  // every redirect), so that a redirect to another host never carries it.
  std::string credential_prefix;
  std::pair<std::string, std::string> credential_header;
};

struct ResponseHead {
  long status = 0;
  std::string url;  // the address that gave this answer
  HeaderList headers;

  std::optional<std::string_view> header(std::string_view name) const { return header_value(headers, name); }
};

// Receives one transfer's answer. Returning false from any call stops the transfer at once.
class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  // The final answer's head; false: its body is not wanted.
  virtual bool on_head(const ResponseHead& head) = 0;
  // The next piece of the body, decoded when the request asked for decoding.
  virtual bool on_body(std::string_view bytes) = 0;
  // Asked at least every 100 ms while the transfer runs, stalls included.
  virtual bool keep_running() { return true; }
};

enum class TransferEnd {
  Finished,     // the whole body was read
  Unreachable,  // no answer: connection, TLS, time-out before the head
  BodyFailed,   // the head came but reading the body failed
  Stopped,      // the sink asked to stop
};

struct TransferResult {
  TransferEnd end = TransferEnd::Finished;
  std::string error;  // the client's own words for Unreachable and BodyFailed
  // Unreachable for a reason that asking again does not change: the server's certificate was
  // refused, or its redirects were, or its answer's head holds a header over curl's limit.
  bool lasting = false;
  // `error` is a whole sentence of this program's own (the certificate is for another name, the
  // header is too large), not the client's words.
  bool own_words = false;
};

// Runs one request through `client`, following redirects as its configuration allows.
TransferResult perform(const HttpClient& client, const HttpRequest& request, ResponseSink& sink);

}  // namespace tolvane::native
