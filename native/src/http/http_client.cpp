#include "native/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <string_view>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "platform/thread_exit.h"

namespace tolvane::native {
namespace {

using Clock = std::chrono::steady_clock;

// The client's receive buffer: large enough for few calls per megabyte, small enough to stay in
// the processor's cache.
constexpr long kReceiveBuffer = 64 * 1024;

// curl_global_init must run once before any other use, and before threads share handles.
void ensure_curl_initialised() {
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

std::string_view trim_spaces_and_tabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Failures of the server's certificate or its redirects: the same request meets them again.
bool lasting_failure(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return true;
    default:
      return false;
  }
}

// curl refuses an answer whose head holds a header line over its limit: 7.88 reports it as out of
// memory, with no words of its own, and later versions as too large. Nothing else of the head's
// reading runs out of memory in practice, so the code tells the oversized header.
bool header_too_large(CURLcode code) {
  if (code == CURLE_OUT_OF_MEMORY) return true;
#if LIBCURL_VERSION_NUM >= 0x080600
  if (code == CURLE_TOO_LARGE) return true;
#endif
  return false;
}

// A certificate refused because it names another host. The client's words are all there is to
// tell it from other refusals: OpenSSL's and Schannel's checks, and Windows' own.
bool certificate_for_another_name(CURLcode code, std::string_view error) {
  if (code != CURLE_PEER_FAILED_VERIFICATION) return false;
  for (std::string_view sign :
       {"subject name", "match connection hostname", "SEC_E_WRONG_PRINCIPAL", "CERT_E_CN_NO_MATCH", "principal name"}) {
    if (error.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

// A redirect from an encrypted address to a plain one would send the request and its headers in
// the clear: it is not followed.
bool downgrades(std::string_view from, std::string_view to) {
  const auto scheme_of = [](std::string_view url) {
    const std::size_t colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), lower_ascii);
    return scheme;
  };
  return scheme_of(from) == "https" && scheme_of(to) != "https";
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string milliseconds_text(HttpClientConfig::Limit limit) { return std::to_string(limit.count()) + " ms"; }

}  // namespace

std::optional<std::string> resolve_location(const std::string& base, std::string_view location) {
  CURLU* url = curl_url();
  if (url == nullptr) return std::nullopt;
  std::optional<std::string> result;
  const std::string target(location);
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, target.c_str(), CURLU_URLENCODE) == CURLUE_OK) {
    char* scheme = nullptr;
    char* full = nullptr;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &full, 0) == CURLUE_OK) {
      const std::string_view s(scheme);
      if (s == "http" || s == "https") result = std::string(full);
    }
    curl_free(scheme);
    curl_free(full);
  }
  curl_url_cleanup(url);
  return result;
}

std::optional<std::string_view> header_value(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key != name) continue;
    const bool visible = std::all_of(value.begin(), value.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
    });
    if (!visible) return std::nullopt;
    return std::string_view(value);
  }
  return std::nullopt;
}

std::optional<std::int64_t> parse_header_integer(std::string_view text) {
  text = trim_unicode_whitespace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!is_ascii_digits(text)) return std::nullopt;
  // Accumulate as a negative number so that the smallest value fits.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (const char c : text) {
    const int digit = c - '0';
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<std::uint64_t> parse_header_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!is_ascii_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<ContentRange> parse_content_range(std::string_view text) {
  const auto decimal = [](std::string_view digits) -> std::optional<std::uint64_t> {
    if (!is_ascii_digits(digits)) return std::nullopt;
    return parse_header_unsigned(digits);
  };
  text = trim_unicode_whitespace(text);
  if (!text.starts_with("bytes ")) return std::nullopt;
  text.remove_prefix(6);
  const std::size_t dash = text.find('-');
  const std::size_t slash = text.find('/', dash == std::string_view::npos ? 0 : dash);
  if (dash == std::string_view::npos || slash == std::string_view::npos) return std::nullopt;
  ContentRange range;
  const std::optional<std::uint64_t> start = decimal(trim_unicode_whitespace(text.substr(0, dash)));
  if (!start) return std::nullopt;
  range.start = *start;
  const std::string_view total = trim_unicode_whitespace(text.substr(slash + 1));
  if (total != "*") {
    range.total = decimal(total);
    if (!range.total) return std::nullopt;
  }
  return range;
}

// The configuration and the caches that copies of one client share.
struct HttpClient::Shared {
  explicit Shared(HttpClientConfig c) : config(std::move(c)) {
    ensure_curl_initialised();
    share = curl_share_init();
    if (share == nullptr) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    // Only what curl supports sharing between threads that run transfers at the same time: the
    // name cache and the TLS sessions. Connections stay with each thread (ThreadConnections).
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    if (sessions_shareable()) curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  // A shared TLS session under Schannel is one credential handle that handshakes on several
  // threads use at once; Wine's Schannel then fails a handshake ("Public key signature verification
  // has failed") or faults, and a download ends in a checksum mismatch. Each thread keeps its own
  // sessions there.
  static bool sessions_shareable() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    const std::string_view tls = info != nullptr && info->ssl_version != nullptr ? info->ssl_version : "";
    return !tls.starts_with("Schannel");
  }
  ~Shared() {
    if (share != nullptr) curl_share_cleanup(share);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Shared*>(self)->locks[static_cast<std::size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Shared*>(self)->locks[static_cast<std::size_t>(data)].unlock();
  }

  HttpClientConfig config;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

HttpClient::HttpClient() : HttpClient(HttpClientConfig{}) {}
HttpClient::HttpClient(HttpClientConfig config) : shared_(std::make_shared<Shared>(std::move(config))) {}
const HttpClientConfig& HttpClient::config() const { return shared_->config; }

namespace {

// The multi handle of the calling thread, whose connection cache carries open connections from one
// transfer of this thread to the next. A thread that is already in a transfer (a sink that starts
// another) gets a handle of its own for the inner one.
class ThreadConnections {
 public:
  ThreadConnections() {
    Slot& slot = slot_of_thread();
    if (slot.busy) {
      multi_ = curl_multi_init();
      owned_ = true;
      return;
    }
    if (slot.multi == nullptr) slot.multi = curl_multi_init();
    multi_ = slot.multi;
    slot.busy = multi_ != nullptr;
  }
  ~ThreadConnections() {
    if (owned_) {
      if (multi_ != nullptr) curl_multi_cleanup(multi_);
    } else {
      slot_of_thread().busy = false;
    }
  }
  ThreadConnections(const ThreadConnections&) = delete;
  ThreadConnections& operator=(const ThreadConnections&) = delete;

  CURLM* multi() const { return multi_; }

 private:
  struct Slot {
    CURLM* multi = nullptr;
    bool busy = false;
  };
  // The thread's slot, cleaned up as the thread ends. Not a thread_local with a destructor: on
  // Windows that destructor can run after the thread's storage is freed and read a wild handle.
  static Slot& slot_of_thread() {
    static platform::ThreadExitSlot* const kSlots = new platform::ThreadExitSlot([](void* value) {
      auto* slot = static_cast<Slot*>(value);
      if (slot->multi != nullptr) curl_multi_cleanup(slot->multi);
      delete slot;
    });
    if (auto* slot = static_cast<Slot*>(kSlots->get())) return *slot;
    auto* slot = new Slot;
    kSlots->set(slot);
    if (kSlots->get() == slot) return *slot;
    // No slot of the system's left: this thread's transfers each make their own handle.
    delete slot;
    thread_local Slot busy_slot{nullptr, true};
    return busy_slot;
  }

  CURLM* multi_ = nullptr;
  bool owned_ = false;
};

// One request-and-answer of a transfer; a redirect starts the next hop.
class Hop {
 public:
  Hop(const HttpClient& client, const HttpRequest& request, std::string url, std::string method, bool may_redirect,
      ResponseSink& sink)
      : client_(client),
        request_(request),
        url_(std::move(url)),
        method_(std::move(method)),
        may_redirect_(may_redirect),
        sink_(sink) {}

  enum class Outcome { Done, Redirect };

  // Runs the hop within `remaining` (zero: no overall limit).
  Outcome run(HttpClientConfig::Limit remaining, TransferResult& result) {
    const ThreadConnections connections;
    CURL* easy = curl_easy_init();
    CURLM* multi = connections.multi();
    curl_slist* headers = nullptr;
    if (easy == nullptr || multi == nullptr) {
      result = {TransferEnd::Unreachable, "couldn't start the HTTP client"};
    } else {
      headers = configure(easy, remaining);
      result = drive(easy, multi);
    }
    if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return redirect_ ? Outcome::Redirect : Outcome::Done;
  }

  const std::string& next_url() const { return next_url_; }
  long status() const { return status_; }

 private:
  curl_slist* configure(CURL* easy, HttpClientConfig::Limit remaining) {
    const HttpClientConfig& config = client_.config();
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer_.data());
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (client_.shared()->share != nullptr) curl_easy_setopt(easy, CURLOPT_SHARE, client_.shared()->share);
    if (method_ == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (!config.user_agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, config.user_agent.c_str());
    if (request_.decode_content) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (remaining.count() > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    if (config.connect_limit.count() > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_limit.count()));
    }
    if (!config.trusted_ca_file.empty()) {
      ca_file_ = config.trusted_ca_file.string();
      curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file_.c_str());
    }
    if (config.proxy) {
      proxy_ = proxy_url(*config.proxy);
      curl_easy_setopt(easy, CURLOPT_PROXY, proxy_.c_str());
      if (!config.proxy->user.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, config.proxy->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, config.proxy->password.c_str());
      }
      for (const std::string& entry : config.proxy->bypass) {
        if (!no_proxy_.empty()) no_proxy_ += ',';
        no_proxy_ += entry;
      }
      curl_easy_setopt(easy, CURLOPT_NOPROXY, no_proxy_.c_str());
    } else {
      // An empty proxy turns off the client's own reading of the proxy variables.
      curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }

    curl_slist* list = nullptr;
    auto add = [&list](const std::string& name, const std::string& value) {
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      list = curl_slist_append(list, line.c_str());
    };
    for (const auto& [name, value] : request_.headers) add(name, value);
    if (!request_.credential_header.first.empty() && !request_.credential_prefix.empty() &&
        url_.size() >= request_.credential_prefix.size() && url_.starts_with(request_.credential_prefix)) {
      add(request_.credential_header.first, request_.credential_header.second);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Hop::header_callback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Hop::write_callback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    easy_ = easy;
    return list;
  }

  TransferResult drive(CURL* easy, CURLM* multi) {
    const HttpClientConfig& config = client_.config();
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return {TransferEnd::Unreachable, "couldn't start the request"};
    const Clock::time_point start = Clock::now();
    CURLcode code = CURLE_OK;
    bool done = false;
    std::string timeout;
    while (!done) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        return {TransferEnd::Unreachable, "the HTTP client failed"};
      }
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          code = message->data.result;
          done = true;
        }
      }
      if (done) break;
      if (stopped_) break;
      const Clock::time_point now = Clock::now();
      if (!head_done_ && config.head_limit.count() > 0 && now - start >= config.head_limit) {
        timeout = "no answer within " + milliseconds_text(config.head_limit);
        break;
      }
      if (head_done_ && config.body_limit.count() > 0 && now - head_time_ >= config.body_limit) {
        timeout = "the body did not arrive within " + milliseconds_text(config.body_limit);
        break;
      }
      if (!sink_.keep_running()) {
        stopped_ = true;
        break;
      }
      curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }

    if (redirect_) return {};
    if (stopped_) return {TransferEnd::Stopped, {}};
    if (!timeout.empty()) return {head_done_ ? TransferEnd::BodyFailed : TransferEnd::Unreachable, timeout};
    if (code == CURLE_OK && head_done_) return {TransferEnd::Finished, {}};
    std::string error = error_buffer_.data();
    if (error.empty()) error = code == CURLE_OK ? "the server sent no answer" : curl_easy_strerror(code);
    if (head_done_) return {TransferEnd::BodyFailed, to_valid_utf8(error)};
    if (header_too_large(code)) {
      // The same server sends the same head again: asking again does not help.
      return {TransferEnd::Unreachable,
              "the server's answer has a header over " + std::to_string(CURL_MAX_HTTP_HEADER / 1024) + " KB", true,
              true};
    }
    if (certificate_for_another_name(code, error)) {
      return {TransferEnd::Unreachable, "the server's certificate is for another name", true, true};
    }
    return {TransferEnd::Unreachable, to_valid_utf8(error), lasting_failure(code)};
  }

  static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Hop*>(self)->on_header_line(std::string_view(data, size * count)) ? size * count : 0;
  }
  static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Hop*>(self)->on_body(std::string_view(data, size * count)) ? size * count : 0;
  }

  bool on_header_line(std::string_view line) {
    if (head_done_ || line.empty()) return true;  // trailers
    if (line.starts_with("HTTP/")) {
      headers_.clear();
      return true;
    }
    if (line == "\r\n" || line == "\n") {
      long status = 0;
      curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 100 && status < 200) {
        headers_.clear();
        return true;
      }
      return on_head_complete(status);
    }
    if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
      // An obsolete folded continuation of the previous header.
      headers_.back().second += ' ';
      headers_.back().second += trim_spaces_and_tabs(line);
      return true;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    std::string name(trim_spaces_and_tabs(line.substr(0, colon)));
    std::transform(name.begin(), name.end(), name.begin(), lower_ascii);
    headers_.emplace_back(std::move(name), std::string(trim_spaces_and_tabs(line.substr(colon + 1))));
    return true;
  }

  bool on_head_complete(long status) {
    status_ = status;
    head_done_ = true;
    head_time_ = Clock::now();
    if (may_redirect_ && is_redirect_status(status)) {
      if (const std::optional<std::string_view> location = header_value(headers_, "location")) {
        std::optional<std::string> next = resolve_location(url_, *location);
        // A refused address reaches the sink as the redirect it is, like one past the limit.
        if (next && !downgrades(url_, *next)) {
          next_url_ = std::move(*next);
          redirect_ = true;
          return false;  // the redirect's body is not read
        }
      }
    }
    ResponseHead head{status, url_, std::move(headers_)};
    headers_.clear();
    if (!sink_.on_head(head)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  bool on_body(std::string_view bytes) {
    if (redirect_ || stopped_) return false;
    if (!head_done_) return true;
    if (!sink_.on_body(bytes)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  const HttpClient& client_;
  const HttpRequest& request_;
  std::string url_;
  std::string method_;
  bool may_redirect_;
  ResponseSink& sink_;

  CURL* easy_ = nullptr;
  std::array<char, CURL_ERROR_SIZE> error_buffer_{};
  std::string ca_file_;
  std::string proxy_;
  std::string no_proxy_;
  HeaderList headers_;
  long status_ = 0;
  bool head_done_ = false;
  Clock::time_point head_time_{};
  bool redirect_ = false;
  bool stopped_ = false;
  std::string next_url_;
};

}  // namespace

TransferResult perform(const HttpClient& client, const HttpRequest& request, ResponseSink& sink) {
  const HttpClientConfig& config = client.config();
  const Clock::time_point start = Clock::now();
  std::string url = request.url;
  std::string method = request.method;
  for (int hop = 0;; ++hop) {
    HttpClientConfig::Limit remaining{0};
    if (config.total_limit.count() > 0) {
      remaining = config.total_limit - std::chrono::duration_cast<HttpClientConfig::Limit>(Clock::now() - start);
      if (remaining.count() <= 0) {
        return {TransferEnd::Unreachable, "no answer within " + milliseconds_text(config.total_limit)};
      }
    }
    Hop current(client, request, url, method, hop < config.max_redirects, sink);
    TransferResult result;
    if (current.run(remaining, result) == Hop::Outcome::Done) return result;
    if (current.status() == 303 && method != "HEAD") method = "GET";
    url = current.next_url();
  }
}

}  // namespace tolvane::native
