/*
 * Makes the program's small HTTP requests and turns each answer into a result its caller can act
 * on. Every request goes through fetch, which runs the transfer into a Collector; a function
 * chosen by the caller looks at the head and decides how many body bytes may be kept, if any. The
 * callers then check in a fixed order: no head means the server was not reached, next comes the
 * status, and only then whether the body is usable. The GitHub part also carries etags and the
 * token, and works out when a refused request may be repeated.
 */
#include "native/http/http.h"

#include <chrono>
#include <functional>
#include <limits>

#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::native {
namespace {

// Collects one answer: the head always, the body only when `body_cap` allows it for the head.
class Collector final : public ResponseSink {
 public:
  // The most body bytes to keep for this head; none: the body is not read.
  using BodyCap = std::function<std::optional<std::uint64_t>(const ResponseHead&)>;

  explicit Collector(BodyCap body_cap) : body_cap_(std::move(body_cap)) {}

  // The answer tells the transfer whether to go on to the body; on_body reads cap_ without a check
  // and so depends on a true returned here.
  bool on_head(const ResponseHead& head) override {
    head_ = head;
    cap_ = body_cap_(head);
    return cap_.has_value();
  }
  bool on_body(std::string_view bytes) override {
    // The body never exceeds the cap, so the subtraction cannot wrap, whereas adding the two sizes
    // could. With a cap of 10 and 8 bytes held, a piece of 2 fits and a piece of 3 is refused
    // whole.
    if (bytes.size() > *cap_ - body_.size()) {
      over_cap_ = true;
      return false;
    }
    body_.append(bytes);
    return true;
  }

  const std::optional<ResponseHead>& head() const { return head_; }
  const std::string& body() const { return body_; }
  std::string take_body() { return std::move(body_); }
  bool over_cap() const { return over_cap_; }

 private:
  BodyCap body_cap_;
  std::optional<ResponseHead> head_;
  std::optional<std::uint64_t> cap_;
  std::string body_;
  bool over_cap_ = false;
};

struct Fetched {
  TransferResult transfer;
  std::optional<ResponseHead> head;  // none: the server could not be reached
  bool body_read = false;            // the whole body, within its cap, is in `body`
  bool over_cap = false;
  std::string body;
};

Fetched fetch(const HttpClient& client, const HttpRequest& request, Collector::BodyCap body_cap) {
  Collector collector(std::move(body_cap));
  Fetched fetched;
  fetched.transfer = perform(client, request, collector);
  // Copied only when the server was reached, so callers can take a missing head as the one sign of
  // a connection failure.
  if (fetched.transfer.end != TransferEnd::Unreachable) fetched.head = collector.head();
  fetched.over_cap = collector.over_cap();
  fetched.body_read = fetched.transfer.end == TransferEnd::Finished && !fetched.over_cap;
  fetched.body = collector.take_body();
  return fetched;
}

HttpRequest get_request(std::string_view url) {
  HttpRequest request;
  request.url = std::string(url);
  return request;
}

// For other statuses the body is skipped, since the callers need no more than the head to describe
// them.
Collector::BodyCap text_body_when(long wanted_status) {
  return [wanted_status](const ResponseHead& head) -> std::optional<std::uint64_t> {
    if (head.status != wanted_status) return std::nullopt;
    return kMaxTextBody;
  };
}

// Why a text body could not be used; none when it can.
std::optional<std::string> unreadable_text(const Fetched& fetched) {
  // Tested first because going over the cap also leaves body_read false, and the transfer's error
  // would then be reported in place of the limit.
  if (fetched.over_cap) return "the answer is longer than " + std::to_string(kMaxTextBody) + " bytes";
  if (!fetched.body_read) return fetched.transfer.error;
  if (!is_valid_utf8(fetched.body)) return "the answer is not UTF-8 text";
  return std::nullopt;
}

std::string couldnt_reach(std::string_view url, const std::string& error) {
  return "couldn't reach " + url_host(url) + " (" + error + ")";
}

std::string answered_http(std::string_view url, long status) {
  return url_host(url) + " answered HTTP " + std::to_string(status);
}

std::int64_t unix_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A system clock set before 1970 counts as 0.
  return seconds < 0 ? 0 : seconds;
}

// Guards the upper end only, which is enough for the callers here: they add zero or more. It keeps
// a huge Retry-After from overflowing into a time in the past.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) return std::numeric_limits<std::int64_t>::max();
  return a + b;
}

// The user name and password part of an authority, or 0 when there is none.
std::size_t userinfo_length(std::string_view authority) {
  // The last "@" is the separator, so a password that contains one is covered whole:
  // user:p@ss@host gives 10, which includes the "@" itself.
  const std::size_t at = authority.rfind('@');
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

// Keeps a port but drops the user name and password, so the result can go into messages: the
// authority user:pw@host:8443 becomes host:8443. Text without "://" comes back unchanged.
std::string url_host(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  std::string_view authority = url.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find('/'));
  return std::string(authority.substr(userinfo_length(authority)));
}

std::string redact_url(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const std::size_t start = scheme_end + 3;
  // The search ends with the authority, so an "@" in the path or query is not mistaken for the end
  // of a password. When none of the three characters occurs, the minimum turns npos into the
  // length of the URL.
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::size_t userinfo = userinfo_length(url.substr(start, end - start));
  return std::string(url.substr(0, start)) + std::string(url.substr(start + userinfo));
}

// Returns the body for a readable 200 answer and a FeedFailure otherwise. The wait from
// Retry-After is passed on for any status but 200, while the last field is true for 429 alone.
FeedResult get_json(const HttpAgent& agent, std::string_view url) {
  HttpRequest request = get_request(url);
  request.headers.emplace_back("Accept", "application/json");
  const Fetched fetched = fetch(agent.feed_agent, request, text_body_when(200));
  if (!fetched.head) return FeedFailure{couldnt_reach(url, fetched.transfer.error), std::nullopt, false};

  const std::optional<std::string_view> retry_text = fetched.head->header("retry-after");
  const std::optional<std::int64_t> retry_after = retry_text ? parse_header_integer(*retry_text) : std::nullopt;
  if (fetched.head->status == 200) {
    if (const std::optional<std::string> why = unreadable_text(fetched)) {
      return FeedFailure{"unreadable answer (" + *why + ")", std::nullopt, false};
    }
    return fetched.body;
  }
  return FeedFailure{answered_http(url, fetched.head->status), retry_after, fetched.head->status == 429};
}

// Has three outcomes: the text, an empty optional for 404, which is not an error here, and an
// error for everything else.
Result<std::optional<std::string>> get_text(const HttpAgent& agent, std::string_view url) {
  const Fetched fetched = fetch(agent.general_agent, get_request(url), text_body_when(200));
  if (!fetched.head) return make_error(couldnt_reach(url, fetched.transfer.error));
  if (fetched.head->status == 200) {
    if (const std::optional<std::string> why = unreadable_text(fetched)) {
      return make_error("unreadable answer (" + *why + ")");
    }
    return std::optional<std::string>(fetched.body);
  }
  if (fetched.head->status == 404) return std::optional<std::string>();
  return make_error(answered_http(url, fetched.head->status));
}

// Works like get_text but with the caller's limit, and returns the bytes without checking that
// they are UTF-8.
Result<std::optional<std::string>> get_bounded(const HttpAgent& agent, std::string_view url, std::uint64_t limit) {
  bool declared_too_long = false;
  const Fetched fetched =
      fetch(agent.general_agent, get_request(url), [&](const ResponseHead& head) -> std::optional<std::uint64_t> {
        if (head.status != 200) return std::nullopt;
        if (const std::optional<std::string_view> length = head.header("content-length")) {
          const std::optional<std::uint64_t> declared = parse_header_unsigned(*length);
          if (declared && *declared > limit) {
            // Refusing the body here looks the same to fetch as refusing it for its status, so the
            // flag remembers the reason. With a limit of 1000, a declared 1000 is read and 1001 is
            // refused before any body is kept.
            declared_too_long = true;
            return std::nullopt;
          }
        }
        // Still needed when the length is missing, can't be parsed or is understated: the
        // collector counts what really arrives.
        return limit;
      });
  const std::string too_long = url_host(url) + " sent more than " + std::to_string(limit) + " bytes";
  if (!fetched.head) return make_error(couldnt_reach(url, fetched.transfer.error));
  if (fetched.head->status == 200) {
    if (declared_too_long || fetched.over_cap) return make_error(too_long);
    if (!fetched.body_read) return make_error("unreadable answer (" + fetched.transfer.error + ")");
    return std::optional<std::string>(fetched.body);
  }
  if (fetched.head->status == 404) return std::optional<std::string>();
  return make_error(answered_http(url, fetched.head->status));
}

// Decides whether a 403 or 429 is a rate limit and when to try again. x-ratelimit-reset is a Unix
// time, while retry-after is a number of seconds that is added to now.
GitHubAnswer read_rate_limit(long status, const HeaderList& headers, std::int64_t now) {
  using Limited = GitHubAnswer::RateLimited;
  const std::optional<std::string_view> remaining = header_value(headers, "x-ratelimit-remaining");
  const std::optional<std::string_view> reset_text = header_value(headers, "x-ratelimit-reset");
  const std::optional<std::string_view> retry_text = header_value(headers, "retry-after");
  const std::optional<std::int64_t> reset = reset_text ? parse_header_integer(*reset_text) : std::nullopt;
  std::optional<std::int64_t> retry_at;
  if (const std::optional<std::int64_t> retry = retry_text ? parse_header_integer(*retry_text) : std::nullopt) {
    // A negative wait counts as 0, so the result is never earlier than now.
    retry_at = saturating_add(now, std::max<std::int64_t>(*retry, 0));
  }

  if (remaining && trim_unicode_whitespace(*remaining) == "0") {
    // Both limits have to pass, so the later one wins: with now 1000, a wait of 30 and a reset at
    // 1200, the result is 1200 and not 1030. With neither header the limit is reported without a
    // time.
    if (retry_at) return {Limited{reset ? std::max(*retry_at, *reset) : *retry_at}};
    return {Limited{reset}};
  }
  // A Retry-After marks a limit even when requests remain or the count is absent, and the reset
  // time is then ignored.
  if (retry_at) return {Limited{retry_at}};
  // A 429 without any hint gets a wait of one minute; a 403 without one is taken as a plain
  // refusal, not a limit.
  if (status == 429) return {Limited{saturating_add(now, 60)}};
  return {GitHubAnswer::Error{"GitHub refused the request (HTTP " + std::to_string(status) + ")"}};
}

GitHubAnswer github_request(const HttpAgent& agent, std::string_view url, const std::optional<std::string>& etag) {
  HttpRequest request = get_request(url);
  request.headers.emplace_back("Accept", "application/vnd.github+json");
  request.headers.emplace_back("X-GitHub-Api-Version", "2022-11-28");
  // Lets GitHub answer 304 when nothing has changed, which becomes NotModified; the caller must
  // then still hold the earlier body.
  if (etag) request.headers.emplace_back("If-None-Match", *etag);
  // The token is attached only for an https base, so it is not set up for plain http. The closing
  // "/" matters because the base serves as a text prefix: one that ended in the host name would
  // also match a longer host name beginning the same way.
  if (agent.github_token && agent.github_api_base.starts_with("https://") && agent.github_api_base.ends_with("/")) {
    request.credential_prefix = agent.github_api_base;
    request.credential_header = {"Authorization", "Bearer " + *agent.github_token};
  }

  const Fetched fetched = fetch(agent.general_agent, request, text_body_when(200));
  if (!fetched.head) return {GitHubAnswer::Error{"couldn't reach GitHub (" + fetched.transfer.error + ")"}};
  const long status = fetched.head->status;
  if (status == 200) {
    if (const std::optional<std::string> why = unreadable_text(fetched)) {
      return {GitHubAnswer::Error{"unreadable answer from GitHub (" + *why + ")"}};
    }
    std::optional<std::string> tag;
    // Copied into a string of its own, since the view points into the head, which goes away with
    // fetched. The caller can pass the tag back as etag next time.
    if (const std::optional<std::string_view> value = fetched.head->header("etag")) tag = std::string(*value);
    return {GitHubAnswer::Fresh{fetched.body, tag}};
  }
  if (status == 304) return {GitHubAnswer::NotModified{}};
  if (status == 404) return {GitHubAnswer::NotFound{}};
  if (status == 403 || status == 429) return read_rate_limit(status, fetched.head->headers, unix_now());
  return {GitHubAnswer::Error{"GitHub answered HTTP " + std::to_string(status)}};
}

// Asks where the URL leads without going there: the agent that does not follow redirects lets the
// 3xx answer arrive here, and HEAD avoids a body.
Result<std::optional<std::string>> resolve_latest_redirect(const HttpAgent& agent, std::string_view url) {
  HttpRequest request = get_request(url);
  request.method = "HEAD";
  const Fetched fetched = fetch(agent.no_redirect_agent, request, [](const ResponseHead&) { return std::nullopt; });
  if (!fetched.head) return make_error(couldnt_reach(url, fetched.transfer.error));
  const long status = fetched.head->status;
  if (status >= 300 && status <= 399) {
    const std::optional<std::string_view> location = fetched.head->header("location");
    // The location is returned as the server sent it, so it may be relative. A redirect without
    // one gives the same empty result as a 404, while a 200 is an error.
    return location ? std::optional<std::string>(std::string(*location)) : std::optional<std::string>();
  }
  if (status == 404) return std::optional<std::string>();
  return make_error(answered_http(url, status));
}

}  // namespace tolvane::native
