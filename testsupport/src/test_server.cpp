#include "testsupport/test_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "openssl_path.h"
#include "testsupport/test_certificate.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "the test servers need cpp-httplib with OpenSSL support"
#endif

namespace tolvane::testsupport {
namespace {

// Limits that bound how long stop() can wait for a connection thread: a client that connected
// but sends nothing, one that sends half a request, one that stops reading the answer.
constexpr time_t kIdleConnectionSeconds = 1;
constexpr time_t kReadTimeoutSeconds = 2;
constexpr time_t kWriteTimeoutSeconds = 3;
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Compares header names. Only ASCII letters are folded, whatever the locale, and std::equal with
// both ends given is false for different lengths.
bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// cpp-httplib files the peer's and its own address among the request headers.
bool is_address_pseudo_header(std::string_view name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Copies the request into the tests' own type, so that it can stay in the log after cpp-httplib
// has dropped its own. Repeated headers are all kept.
Request from_httplib(const httplib::Request& in) {
  Request out;
  out.method = in.method;
  out.path = in.path;
  out.target = in.target;
  for (const auto& [name, value] : in.headers) {
    if (!is_address_pseudo_header(name)) {
      out.headers.emplace_back(name, value);
    }
  }
  out.body = in.body;
  return out;
}

// Where a streamed body stands; one per answer, used by one connection thread.
struct BodyState {
  std::string body;
  std::size_t limit = 0;  // bytes sent before the body ends or is cut
  std::size_t piece = 0;
  std::chrono::milliseconds delay{0};
  bool cut = false;
  bool stall = false;
  std::chrono::milliseconds stall_limit{0};
  std::size_t sent = 0;
};

}  // namespace

bool has_header(const Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// Gives the first match. A missing header and an empty one look the same here; has_header tells
// them apart.
std::string header_value(const Headers& headers, std::string_view name) {
  const auto found =
      std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
  return found != headers.end() ? found->second : std::string();
}

// The listener and the dispatch handlers hold a pointer to this object, so it must not move;
// TestServer keeps it behind a unique_ptr for that.
struct TestServer::Impl {
  Impl(Scheme scheme, std::shared_ptr<const TestCertificate> certificate);
  ~Impl() { stop(); }

  void stop();
  // False when the server began to stop before `duration` passed.
  bool wait_unless_stopping(std::chrono::milliseconds duration) const;
  void handle(const httplib::Request& in, httplib::Response& out);
  void send(Answer answer, httplib::Response& out) const;
  bool send_piece(BodyState& state, httplib::DataSink& sink) const;

  Scheme scheme;
  std::shared_ptr<const TestCertificate> certificate;
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  // Written by the listener thread and read by the constructor while it waits, hence atomic.
  std::atomic<bool> listener_done{false};
  int port = 0;

  mutable std::mutex mutex;  // guards what follows
  mutable std::condition_variable stopping_changed;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, Handler> handlers;  // by method and path
  Handler fallback;
  std::vector<Request> log;
};

TestServer::Impl::Impl(Scheme scheme_, std::shared_ptr<const TestCertificate> certificate_)
    : scheme(scheme_), certificate(std::move(certificate_)) {
  if (scheme == Scheme::Https) {
    if (!certificate) {
      certificate = std::make_shared<const TestCertificate>();
    }
    auto https = std::make_unique<httplib::SSLServer>(openssl_path(certificate->cert_file()).c_str(),
                                                      openssl_path(certificate->key_file()).c_str());
    if (!https->is_valid()) {
      throw std::runtime_error("test server: the certificate or key was refused");
    }
    server = std::move(https);
  } else {
    server = std::make_unique<httplib::Server>();
  }

  // One request per connection: no idle keep-alive connection can hold stop() up.
  server->set_keep_alive_max_count(1);
  server->set_keep_alive_timeout(kIdleConnectionSeconds);
  server->set_read_timeout(kReadTimeoutSeconds, 0);
  server->set_write_timeout(kWriteTimeoutSeconds, 0);

  const std::string any_path = R"([\s\S]*)";
  const httplib::Server::Handler dispatch = [this](const httplib::Request& in, httplib::Response& out) {
    handle(in, out);
  };
  server->Get(any_path, dispatch);  // GET and HEAD
  server->Post(any_path, dispatch);
  server->Put(any_path, dispatch);
  server->Delete(any_path, dispatch);
  server->Options(any_path, dispatch);
  server->Patch(any_path, dispatch);

  // Binding before the thread starts makes the port known at once, and a failure can throw with no
  // thread to join.
  port = server->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    throw std::runtime_error("test server: couldn't bind a port on 127.0.0.1");
  }
  // listener_done lets the loop below notice a listener that gave up early, rather than wait out
  // the ten seconds.
  listener = std::thread([this] {
    server->listen_after_bind();
    listener_done = true;
  });
  // stop() does nothing until the listen loop runs, so wait for it before handing out the server.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!server->is_running()) {
    if (listener_done || std::chrono::steady_clock::now() > deadline) {
      // The destructor doesn't run when a constructor throws, and destroying a thread that is
      // still joinable would end the process.
      stop();
      throw std::runtime_error("test server: the listener didn't start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Can be called again, as the destructor does after an explicit stop: by then the listener is no
// longer joinable.
void TestServer::Impl::stop() {
  {
    const std::lock_guard lock(mutex);
    // Set under the mutex so that a thread about to wait can't miss the notification.
    stopping = true;
  }
  stopping_changed.notify_all();
  if (server) {
    server->stop();
  }
  if (listener.joinable()) {
    // Joins the connection threads too.
    listener.join();
  }
}

// The mutex is released during the wait, so other requests go on. When the server is already
// stopping this returns false at once.
bool TestServer::Impl::wait_unless_stopping(std::chrono::milliseconds duration) const {
  std::unique_lock lock(mutex);
  return !stopping_changed.wait_for(lock, duration, [this] { return stopping; });
}

void TestServer::Impl::handle(const httplib::Request& in, httplib::Response& out) {
  Request request = from_httplib(in);
  Handler handler;
  {
    const std::lock_guard lock(mutex);
    // Logged before the handler runs, so a request shows up in requests() even while its answer is
    // still delayed.
    log.push_back(request);
    auto found = handlers.find({request.method, request.path});
    // A HEAD request without a handler of its own gets the GET one, which still sees "HEAD" as the
    // method.
    if (found == handlers.end() && request.method == "HEAD") {
      found = handlers.find({"GET", request.path});
    }
    // The handler is copied and then called outside the lock, so it may itself call requests() or
    // on() without a deadlock, and slow ones don't hold up others.
    handler = found != handlers.end() ? found->second : fallback;
  }
  // With neither a matching handler nor a fallback the answer is a plain 404.
  Answer answer = handler ? handler(request) : Answer{.status = 404};
  if (answer.head_delay.count() > 0 && !wait_unless_stopping(answer.head_delay)) {
    // Something has to go out now; a cut-off answer leaves the client with a failure.
    answer = dropped_after(text_answer("stopping", 503), 0);
  }
  send(std::move(answer), out);
}

void TestServer::Impl::send(Answer answer, httplib::Response& out) const {
  out.status = answer.status;
  // A bare answer, with no body, no cut and content_length set, needs no provider.
  const bool streamed = !answer.body.empty() || answer.cut_after || !answer.content_length;
  if (streamed) {
    // Every body goes through a provider without a length: cpp-httplib then leaves it alone,
    // where it would otherwise cut a plain body to the request's Range or compress it.
    auto state = std::make_shared<BodyState>();
    // A cut beyond the end is held to the body's size: cutting 10 bytes after 5000 sends all 10
    // and then closes.
    state->limit = std::min(answer.cut_after.value_or(answer.body.size()), answer.body.size());
    // A piece size of 0 means everything in one go.
    state->piece = answer.piece_size > 0 ? answer.piece_size : std::max<std::size_t>(state->limit, 1);
    state->delay = answer.piece_delay;
    state->cut = answer.cut_after.has_value();
    state->stall = answer.cut == Cut::Stall;
    state->stall_limit = answer.stall_limit;
    if (answer.content_length && !has_header(answer.headers, "Content-Length")) {
      // Announces the full body even if it will be cut, so that the client notices the loss. The
      // size has to be read before the body is moved away below.
      out.headers.emplace("Content-Length", std::to_string(answer.body.size()));
    }
    state->body = std::move(answer.body);
    out.set_content_provider(std::string(),
                             [this, state](std::size_t, httplib::DataSink& sink) { return send_piece(*state, sink); });
    // Removes the type that the provider call has filed, so that the answer's own or the default
    // one stands alone.
    out.headers.erase("Content-Type");
    if (!has_header(answer.headers, "Content-Type")) {
      out.headers.emplace("Content-Type", "application/octet-stream");
    }
  }
  // Straight into the map: set_header would refuse some values a test may want to send.
  for (auto& [name, value] : answer.headers) {
    out.headers.emplace(std::move(name), std::move(value));
  }
}

// cpp-httplib calls this again and again until it returns false or the sink is done. With a limit
// of 1000 and pieces of 400 it sends 400, 400 and 200, and the fourth call ends or cuts the body.
bool TestServer::Impl::send_piece(BodyState& state, httplib::DataSink& sink) const {
  if (state.sent < state.limit) {
    // The pause falls between pieces, never before the first; head_delay is there for that.
    if (state.sent > 0 && state.delay.count() > 0 && !wait_unless_stopping(state.delay)) {
      return false;
    }
    const std::size_t n = std::min(state.piece, state.limit - state.sent);
    if (!sink.write(state.body.data() + state.sent, n)) {
      return false;
    }
    state.sent += n;
    return true;
  }
  if (state.cut) {
    if (state.stall) {
      // Whether the time ran out or the server is stopping makes no difference: the connection is
      // cut either way.
      wait_unless_stopping(state.stall_limit);
    }
    return false;  // cpp-httplib closes the connection
  }
  sink.done();
  return true;
}

// No certificate is given, so an HTTPS server makes its own and a plain one goes without.
TestServer::TestServer(Scheme scheme) : impl_(std::make_unique<Impl>(scheme, nullptr)) {}

TestServer::TestServer(std::shared_ptr<const TestCertificate> certificate)
    : impl_(std::make_unique<Impl>(Scheme::Https, std::move(certificate))) {}

// Destroying Impl stops the server and joins its threads. These are defined here because Impl is
// incomplete in the header.
TestServer::~TestServer() = default;
TestServer::TestServer(TestServer&&) noexcept = default;
TestServer& TestServer::operator=(TestServer&&) noexcept = default;

void TestServer::stop() { impl_->stop(); }

Scheme TestServer::scheme() const { return impl_->scheme; }

int TestServer::port() const { return impl_->port; }

std::string TestServer::base_url() const {
  // HTTPS uses the host name because some TLS back-ends can't match an address against a
  // certificate. Plain HTTP uses the bound address, which needs no name lookup.
  return impl_->scheme == Scheme::Https ? "https://localhost:" + std::to_string(impl_->port) : ip_base_url();
}

std::string TestServer::ip_base_url() const {
  return std::string(impl_->scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string TestServer::url(std::string_view path) const { return base_url() + std::string(path); }

const std::filesystem::path& TestServer::ca_file() const {
  // Gives a plain HTTP server, which has no certificate, an empty path that outlives the call.
  static const std::filesystem::path none;
  return impl_->certificate ? impl_->certificate->ca_file() : none;
}

void TestServer::on(std::string method, std::string path, Handler handler) {
  const std::lock_guard lock(impl_->mutex);
  // A second handler for the same method and path replaces the first. Requests already being
  // answered keep the copy they took.
  impl_->handlers[{std::move(method), std::move(path)}] = std::move(handler);
}

void TestServer::on_any(Handler handler) {
  const std::lock_guard lock(impl_->mutex);
  impl_->fallback = std::move(handler);
}

// Returns a copy, since connection threads may add to the log at any moment.
std::vector<Request> TestServer::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

void TestServer::clear_requests() {
  const std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
}

}  // namespace tolvane::testsupport
