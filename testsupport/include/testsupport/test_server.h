#pragma once
// An HTTP or HTTPS server inside the test process, on 127.0.0.1 and a free port, for tests of
// code that talks to the network. Handlers decide every answer: status, headers and body, and
// how the body travels (slowly, cut off, stalled). Every request is logged for the test to read.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::testsupport {

class TestCertificate;

using Headers = std::vector<std::pair<std::string, std::string>>;

bool has_header(const Headers& headers, std::string_view name);  // the name ignores ASCII case
// The first value of the header `name` (ASCII case ignored), "" when absent.
std::string header_value(const Headers& headers, std::string_view name);

// One request as the server received it.
struct Request {
  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // path and query exactly as in the request line
  Headers headers;     // as sent by the client, ordered by name
  std::string body;

  bool has_header(std::string_view name) const { return testsupport::has_header(headers, name); }
  std::string header(std::string_view name) const { return header_value(headers, name); }
};

// How a body ends when it is cut off: the connection closes at once, or it is held open without
// sending anything more until the stall limit passes or the server stops, and then closed.
enum class Cut { Drop, Stall };

// What the server sends back. The status, the headers and the body go out as given; the server
// adds "Content-Length" (unless `content_length` is false or the headers name one),
// "Connection: close" (connections are never reused), for a body without a "Content-Type"
// "application/octet-stream", and to HEAD without one "Accept-Ranges: bytes". Answers to HEAD
// carry no body.
struct Answer {
  int status = 200;
  Headers headers{};
  std::string body{};
  bool content_length = true;  // false: no length; the body ends when the connection closes

  std::chrono::milliseconds head_delay{0};   // wait before the status line
  std::size_t piece_size = 0;                // send the body in pieces of this size (0: one piece)
  std::chrono::milliseconds piece_delay{0};  // pause between pieces
  std::optional<std::size_t> cut_after{};    // body bytes sent before the body is cut off
  Cut cut = Cut::Drop;
  std::chrono::milliseconds stall_limit{30000};  // longest stall of Cut::Stall
};
// Waits of an answer (head delay, piece delay, stall) end early when the server stops, and the
// connection then closes: an answer whose head was still held back goes out as a 503 whose body
// is cut off, so that the waiting client sees a failure.

// Called on a server thread, possibly on several at once: a handler that keeps state guards it.
// A handler that blocks holds stop() up; answers that should wait use the waits of Answer.
using Handler = std::function<Answer(const Request&)>;

Answer text_answer(std::string body, int status = 200, std::string content_type = "text/plain; charset=utf-8");
Answer redirect_answer(int status, std::string location);
// The gzip encoding of `plain`, with "Content-Encoding: gzip", whatever the request accepts.
Answer gzip_answer(std::string_view plain, std::string content_type = "application/json", int status = 200);
// `content` as a file that honours one byte range of the request's "Range" header ("bytes=A-",
// "bytes=A-B", "bytes=-N"): 206 with "Content-Range" for a satisfiable range, 416 with
// "Content-Range: bytes */SIZE" for one beyond the end, else 200 with the whole content.
Answer file_answer(const Request& request, std::string content);

// Modifiers of an answer's body, to combine with the answers above.
Answer sent_slowly(Answer answer, std::size_t piece_size, std::chrono::milliseconds delay);
// Keeps the full "Content-Length" but closes the connection after `bytes` of the body.
Answer dropped_after(Answer answer, std::size_t bytes);
// Keeps the full "Content-Length", sends `bytes` of the body, then sends nothing more until
// `limit` passes or the server stops, and closes the connection.
Answer stalled_after(Answer answer, std::size_t bytes,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(30000));

enum class Scheme { Http, Https };

class TestServer {
 public:
  // Starts listening at once (HTTPS with a certificate of its own); throws std::runtime_error
  // when the server cannot start.
  explicit TestServer(Scheme scheme = Scheme::Http);
  // An HTTPS server with the given certificate, e.g. one shared by two servers.
  explicit TestServer(std::shared_ptr<const TestCertificate> certificate);
  ~TestServer();  // stops

  TestServer(TestServer&&) noexcept;
  TestServer& operator=(TestServer&&) noexcept;

  // Ends every wait of an answer in flight, closes the listener and waits for the connection
  // threads. Quick even with stalled answers; idle or half-sent connections delay it by a
  // few seconds at most. Never call it from a handler.
  void stop();

  Scheme scheme() const;
  int port() const;
  std::string base_url() const;                  // "http://127.0.0.1:PORT", or "https://localhost:PORT"
  std::string ip_base_url() const;               // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT"
  std::string url(std::string_view path) const;  // base_url() followed by `path`
  // The CA file a client trusts for this server; empty for HTTP.
  const std::filesystem::path& ca_file() const;

  // Answers requests for exactly `path` (without the query) with `method`; replaces an earlier
  // handler of the same method and path. HEAD falls back to the GET handler of the path.
  void on(std::string method, std::string path, Handler handler);
  // Answers every request no other handler takes; without one such requests get a bare 404.
  void on_any(Handler handler);

  // Every request that reached the handlers so far, in arrival order, logged before its handler
  // runs. cpp-httplib refuses a few on its own without logging them: a malformed request line
  // (400) and a "Range" header not of the form "bytes=A-B,..." (416).
  std::vector<Request> requests() const;
  void clear_requests();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane::testsupport
