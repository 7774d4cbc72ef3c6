#pragma once
// Signed repositories served from a local HTTPS server: an Ed25519 key made at run time, document
// and icon builders, an agent that reaches only the loopback host (the built-in repository's
// address then fails at once), and a repository state, environment and clock of the test's own.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "feed/digest.h"
#include "feed/repository_list.h"
#include "feed/signature.h"
#include "local_agent.h"
#include "model/catalog.h"
#include "model/json.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/kes_backend/repository_fetch.h"
#include "native/kes_backend/repository_state.h"
#include "profile_state_fixture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"

namespace tolvane::native::repository_testing {

namespace ts = testsupport;

inline std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// An Ed25519 key of the test run; signs documents the way a repository's publisher does.
class RepositoryKey {
 public:
  RepositoryKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("no Ed25519 key");
  }

  std::string public_key_text() const {
    std::string raw(32, '\0');
    std::size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return base64(raw);
  }

  // The signature file of `body`: the key's id and the signature over the signing tag, a line
  // feed and the body.
  std::string signature_file(std::string_view body) const {
    std::string message = "KSM1\n";
    message += body;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
      throw std::runtime_error("signing failed");
    }
    std::string file = "{\"key_id\":\"";
    file += feed::key_id_of(public_key_text());
    file += "\",\"sig\":\"";
    file += base64(signature);
    file += "\"}";
    return file;
  }

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

// PNG-looking bytes unique to `seed`.
inline std::string png_bytes(std::string_view seed) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  bytes += "icon of ";
  bytes += seed;
  return bytes;
}

// A repository document's text.
struct DocumentPlan {
  std::string id;
  std::string name_en;
  std::int64_t created = 0;
  std::int64_t expires = 0;
  std::vector<model::RepositoryProduct> products;
};

inline std::string document_json(const DocumentPlan& plan) {
  std::string out = "{\"schema\":1,\"id\":";
  model::append_json_string(out, plan.id);
  out += ",\"name\":{\"en\":";
  model::append_json_string(out, plan.name_en);
  out += ",\"ar\":\"مستودع\"},\"publisher\":\"Example publisher\",\"created\":";
  out += std::to_string(plan.created);
  out += ",\"expires\":";
  out += std::to_string(plan.expires);
  out += ",\"products\":";
  out += model::serialize_repository_products(plan.products);
  out += "}";
  return out;
}

// The file's bytes, asked again for a short while when it cannot be read: on Windows a reader
// fails while a rename replaces the file, though the file is never missing.
inline std::optional<std::string> read_settled(const std::filesystem::path& path, std::uint64_t cap) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (std::optional<std::string> bytes = read_file_capped(path, cap)) return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

inline constexpr std::int64_t kNow = 1'800'000'000;

// A server, a data root, and the seams of the repository code, all the test's own.
class RepositoryTest : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    agent = only_loopback(local_agent(server.ca_file(), true));
    system.environment = [this](std::string_view name) -> std::optional<std::string> {
      const auto found = environment.find(std::string(name));
      if (found == environment.end()) return std::nullopt;
      return found->second;
    };
    system.now = [this] { return now; };
  }
  // A test's handler may read the state below, which goes before the server does.
  void TearDown() override {
    server.stop();
    ProfileStateTest::TearDown();
  }

  // Every connection except those to the loopback host goes to a proxy nobody listens on.
  static HttpAgent only_loopback(HttpAgent agent) {
    Proxy dead;
    dead.host = "127.0.0.1";
    dead.port = 1;
    dead.bypass = {"127.0.0.1", "localhost"};
    const auto route = [&](HttpClient& client) {
      client = adjusted(client, [&](HttpClientConfig& c) { c.proxy = dead; });
    };
    route(agent.general_agent);
    route(agent.feed_agent);
    route(agent.no_redirect_agent);
    route(agent.download_agent);
    return agent;
  }

  // A product of repository `repo` whose PNG icon the server publishes at /icons/{id}.png.
  model::RepositoryProduct served_product(const std::string& id, const std::string& repo = "example") {
    model::RepositoryProduct product = repository_product(id);
    const std::string icon = png_bytes(id);
    product.icon = {server.url("/icons/" + id + ".png"), feed::sha256_hex(icon), icon.size()};
    product.repo_id = repo;
    server.on("GET", "/icons/" + id + ".png",
              [icon](const ts::Request&) { return ts::text_answer(icon, 200, "image/png"); });
    return product;
  }

  // Publishes the document at `path` and its signature at `path`".sig" (none when `signed_by`
  // is null); returns the document's text.
  std::string publish(const std::string& path, const DocumentPlan& plan, const RepositoryKey* signed_by) {
    std::string body = document_json(plan);
    server.on("GET", path, [body](const ts::Request&) { return ts::text_answer(body, 200, "application/json"); });
    if (signed_by != nullptr) {
      std::string signature = signed_by->signature_file(body);
      server.on("GET", path + ".sig", [signature](const ts::Request&) { return ts::text_answer(signature); });
    }
    return body;
  }

  DocumentPlan plan(const std::string& id, std::vector<model::RepositoryProduct> products) {
    return {id, "Repository " + id, now - 60, now + 86'400, std::move(products)};
  }

  // A user repository entry as the window would send it.
  feed::RepositoryConfig user_repository(const std::string& id, const std::string& path, const RepositoryKey& key) {
    feed::RepositoryConfig repository;
    repository.id = id;
    repository.name = {"Stored " + id, "مخزن"};
    repository.url = server.url(path);
    repository.public_key = key.public_key_text();
    repository.enabled = true;
    return repository;
  }

  // The built-in repository followed by `users`.
  static std::vector<feed::RepositoryConfig> with_core(std::vector<feed::RepositoryConfig> users) {
    users.insert(users.begin(), feed::default_repository());
    return users;
  }

  std::size_t requests_for(const std::string& path) const {
    std::size_t count = 0;
    for (const ts::Request& request : server.requests()) count += request.path == path ? 1 : 0;
    return count;
  }

  ts::TestServer server{ts::Scheme::Https};
  ts::TempDir data;
  HttpAgent agent;
  RepositoryState state;
  std::map<std::string, std::string> environment;
  std::int64_t now = kNow;
  RepositorySystem system;
};

}  // namespace tolvane::native::repository_testing
