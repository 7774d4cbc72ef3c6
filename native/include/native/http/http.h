#pragma once
// The request operations: a JSON request for the release feed, a text request, a size-bounded
// request, a GitHub REST API request with conditional requests and rate-limit reading, and the
// probe of GitHub's "latest release" redirect. None of them retries and none of them logs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

// Longest body read as text.
inline constexpr std::size_t kMaxTextBody = 4 * 1024 * 1024;

// The host (and port, as written) of an address: the text after the first "://" up to the next
// "/", or the whole text when it has no "://". A user name or password before "@" is left out.
std::string url_host(std::string_view url);

// The address without a user name or password, for logs and messages.
std::string redact_url(std::string_view url);

// A failed feed request.
struct FeedFailure {
  std::string error;
  std::optional<std::int64_t> retry_after;  // seconds, as the server gave them
  bool too_many_requests = false;           // the status was 429

  friend bool operator==(const FeedFailure&, const FeedFailure&) = default;
};

// The feed's body text, or why there is none.
using FeedResult = std::variant<std::string, FeedFailure>;

// GET with "Accept: application/json" through the feed configuration.
FeedResult get_json(const HttpAgent& agent, std::string_view url);

// GET through the general configuration: the body text for 200, none for 404.
Result<std::optional<std::string>> get_text(const HttpAgent& agent, std::string_view url);

// GET through the general configuration: the body (decoded) of at most `limit` bytes for 200,
// none for 404. A longer body, or a declared longer one, is an error.
Result<std::optional<std::string>> get_bounded(const HttpAgent& agent, std::string_view url, std::uint64_t limit);

struct GitHubAnswer {
  struct Fresh {
    std::string body;
    std::optional<std::string> etag;
    friend bool operator==(const Fresh&, const Fresh&) = default;
  };
  struct NotModified {
    friend bool operator==(const NotModified&, const NotModified&) = default;
  };
  struct NotFound {
    friend bool operator==(const NotFound&, const NotFound&) = default;
  };
  struct RateLimited {
    std::optional<std::int64_t> not_before;  // Unix seconds
    friend bool operator==(const RateLimited&, const RateLimited&) = default;
  };
  struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
  };

  std::variant<Fresh, NotModified, NotFound, RateLimited, Error> value;
  friend bool operator==(const GitHubAnswer&, const GitHubAnswer&) = default;
};

// A GitHub REST API GET, conditional when `etag` is given. The token goes only to addresses on
// the API host over HTTPS.
GitHubAnswer github_request(const HttpAgent& agent, std::string_view url, const std::optional<std::string>& etag);

// The answer to a 403 or 429 from GitHub at Unix time `now`: rate-limited (with the time it
// ends, when the headers tell) or refused.
GitHubAnswer read_rate_limit(long status, const HeaderList& headers, std::int64_t now);

// HEAD without following redirects: the "location" of a 3xx, none for a 3xx without one or 404.
Result<std::optional<std::string>> resolve_latest_redirect(const HttpAgent& agent, std::string_view url);

}  // namespace tolvane::native
