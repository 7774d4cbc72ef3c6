/*
 * Runs the download half of the repository code against a local HTTPS server: fetch_repository for
 * signed documents, and cache_repository_icons for the icons their products name. Each test
 * publishes answers on the fixture's server, calls the small wrapper of its test class, then
 * checks the outcome together with the server's request log. The log shows whether a refusal came
 * before or after a download and whether a cached file saved a request. The switches are read from
 * the fixture's `environment` map, so a test sets them before the call they should affect.
 */
#include "native/kes_backend/repository_fetch.h"

#include <gtest/gtest.h>

#include "feed/deployment_signing.h"
#include "feed/feed_address.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/kes_backend/repository_icons.h"
#include "repository_fixture.h"
#include "test_files.h"

namespace tolvane::native {
namespace {

using namespace repository_testing;
using test_files::read_file;
using test_files::write_file;

class RepositoryFetchTest : public RepositoryTest {
 protected:
  // The unsigned switch is worked out anew from `environment` on each call, so a test can change
  // the map between two fetches and see the other behaviour.
  FetchOutcome fetch(const feed::RepositoryConfig& repository) {
    return fetch_repository(agent, repository, feed::allow_unsigned_from_env(system.environment), system);
  }

  // Plays both sides: tests sign documents with it and put its public half into the repository
  // entry that is fetched.
  RepositoryKey key;
};

// The entry is given an empty id and the document calls itself "example", which is accepted. An
// entry that already has an id must match the document, as the "someone" case in Failures shows.
TEST_F(RepositoryFetchTest, SignedDocumentIsVerifiedAndKeptAsDownloaded) {
  const std::string body = publish("/repo.json", plan("example", {served_product("alpha")}), &key);
  FetchOutcome outcome = fetch(user_repository("", "/repo.json", key));
  ASSERT_TRUE(std::holds_alternative<FetchedRepository>(outcome));
  const FetchedRepository& fetched = std::get<FetchedRepository>(outcome);
  // The body has to come back byte for byte, because the signature covers exactly these bytes.
  // Ed25519 signing is deterministic, so signing the body again gives the same signature file to
  // compare with.
  EXPECT_EQ(fetched.body, body);
  EXPECT_EQ(fetched.signature, key.signature_file(body));
  EXPECT_EQ(fetched.trust, feed::IndexTrust::Verified);
  EXPECT_EQ(fetched.document.id, "example");
  ASSERT_EQ(fetched.document.products.size(), 1u);
  EXPECT_EQ(fetched.document.products[0].repo_id, "example");
}

// How each kind of failure shows, and whether anything was downloaded before it.
TEST_F(RepositoryFetchTest, Failures) {
  publish("/signed.json", plan("example", {}), &key);
  publish("/unsigned.json", plan("example", {}), nullptr);
  // One byte past the limit, so a limit check that is off by one would show here.
  server.on("GET", "/big.json",
            [](const ts::Request&) { return ts::text_answer(std::string(kRepositoryDocumentLimit + 1, ' ')); });
  // Published without a key so that publish() registers no signature; the 500 answer is then set
  // by hand. For /unsigned.json nothing is registered at the signature's address, which gives the
  // 404 case.
  publish("/broken-sig.json", plan("example", {}), nullptr);
  server.on("GET", "/broken-sig.json.sig", [](const ts::Request&) { return ts::text_answer("no", 500); });

  // Both core variants keep the built-in address, which this agent cannot reach. An empty request
  // log would therefore prove little by itself; getting InvalidRelease instead of Unreachable
  // shows that the entry is refused before a connection is tried.
  feed::RepositoryConfig wrong_core = feed::default_repository();
  wrong_core.id = "other";
  feed::RepositoryConfig core_other_key = feed::default_repository();
  core_other_key.public_key = key.public_key_text();
  // The test's own keys are 32 raw bytes, which is 44 characters in base64, so the 88-character
  // text is a key of another kind. A user entry holding it is refused without a request.
  feed::RepositoryConfig p256_user = user_repository("example", "/signed.json", key);
  p256_user.public_key = std::string(feed::kBuiltinCatalogKeyText);
  feed::RepositoryConfig plain_http = user_repository("example", "/signed.json", key);
  plain_http.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/signed.json";
  feed::RepositoryConfig wrong_id = user_repository("someone", "/signed.json", key);

  struct Case {
    const char* what;
    feed::RepositoryConfig repository;
    // Either a definite feed error or Unreachable. The flag inside Unreachable is compared too: it
    // is true when the server answered that the document does not exist, and stays at its default
    // for the oversized document and for the signature that answers 500.
    std::variant<feed::FeedError, Unreachable> failure;
    // Whether at least one request must have reached the server by the time the failure is
    // reported.
    bool downloads;
  };
  const Case cases[] = {
      {"document 404", user_repository("", "/missing.json", key), Unreachable{true}, true},
      {"document over 1 MiB", user_repository("", "/big.json", key), Unreachable{}, true},
      {"signature answers 500", user_repository("", "/broken-sig.json", key), Unreachable{}, true},
      {"signature 404", user_repository("", "/unsigned.json", key), feed::FeedError::Unsigned, true},
      {"document of another id", wrong_id, feed::FeedError::InvalidRelease, true},
      {"core with another id", wrong_core, feed::FeedError::InvalidRelease, false},
      {"core with another key", core_other_key, feed::FeedError::InvalidRelease, false},
      {"user with the 88-character key", p256_user, feed::FeedError::InvalidRelease, false},
      {"http without the unsigned switch", plain_http, feed::FeedError::InvalidUrl, false},
  };
  for (const Case& c : cases) {
    // The log adds up over the whole test, so it is emptied to make `downloads` speak for this
    // case alone.
    server.clear_requests();
    const FetchOutcome outcome = fetch(c.repository);
    // The alternative held by `failure` decides which one the outcome must hold. The ASSERT comes
    // before std::get, which throws on the wrong alternative.
    if (const auto* error = std::get_if<feed::FeedError>(&c.failure)) {
      ASSERT_TRUE(std::holds_alternative<feed::FeedError>(outcome)) << c.what;
      EXPECT_EQ(std::get<feed::FeedError>(outcome), *error) << c.what;
    } else {
      ASSERT_TRUE(std::holds_alternative<Unreachable>(outcome)) << c.what;
      EXPECT_EQ(std::get<Unreachable>(outcome), std::get<Unreachable>(c.failure)) << c.what;
    }
    EXPECT_EQ(!server.requests().empty(), c.downloads) << c.what;
  }
}

TEST_F(RepositoryFetchTest, UnsignedDocumentPassesOnlyWithTheSwitch) {
  publish("/unsigned.json", plan("example", {}), nullptr);
  environment["TOLVANE_ALLOW_UNSIGNED"] = "1";
  FetchOutcome outcome = fetch(user_repository("", "/unsigned.json", key));
  ASSERT_TRUE(std::holds_alternative<FetchedRepository>(outcome));
  EXPECT_EQ(std::get<FetchedRepository>(outcome).trust, feed::IndexTrust::UnsignedAllowed);
  EXPECT_FALSE(std::get<FetchedRepository>(outcome).signature);

  // A trailing space is enough to leave the switch off: the value is compared as it stands, not
  // trimmed.
  environment["TOLVANE_ALLOW_UNSIGNED"] = "1 ";
  outcome = fetch(user_repository("", "/unsigned.json", key));
  ASSERT_TRUE(std::holds_alternative<feed::FeedError>(outcome));
  EXPECT_EQ(std::get<feed::FeedError>(outcome), feed::FeedError::Unsigned);
}

TEST_F(RepositoryFetchTest, CoreMirrorOnlyWithTheUnsignedSwitch) {
  publish("/mirror.json", plan("kesmark", {}), nullptr);
  environment["TOLVANE_REPOSITORY"] = server.url("/mirror.json");
  EXPECT_TRUE(std::holds_alternative<Unreachable>(fetch(feed::default_repository())))
      << "the built-in address, which this test's agent cannot reach";
  // Without the unsigned switch the mirror setting has no effect, so the mirror sees no request
  // and the fetch fails at the built-in address.
  EXPECT_EQ(requests_for("/mirror.json"), 0u);

  environment["TOLVANE_ALLOW_UNSIGNED"] = "1";
  FetchOutcome outcome = fetch(feed::default_repository());
  ASSERT_TRUE(std::holds_alternative<FetchedRepository>(outcome));
  EXPECT_EQ(std::get<FetchedRepository>(outcome).document.id, "kesmark");
  EXPECT_EQ(requests_for("/mirror.json"), 1u);

  // The switch does not open plain http to a remote host. A connection attempt would end at the
  // dead proxy as Unreachable, so InvalidUrl shows that the address is checked first.
  environment["TOLVANE_REPOSITORY"] = "http://remote.example/mirror.json";
  outcome = fetch(feed::default_repository());
  ASSERT_TRUE(std::holds_alternative<feed::FeedError>(outcome));
  EXPECT_EQ(std::get<feed::FeedError>(outcome), feed::FeedError::InvalidUrl);
}

class RepositoryIconTest : public RepositoryTest {
 protected:
  // Fills in `icon_path` on the passed products themselves, so a test reads the result from its
  // own vector after the call, also after a failure.
  Result<void> cache(std::vector<model::RepositoryProduct>& products, bool offline = false) {
    return cache_repository_icons(agent, data.path(), products, offline);
  }
};

TEST_F(RepositoryIconTest, DownloadedOnceThenTakenFromTheCache) {
  std::vector<model::RepositoryProduct> products = {served_product("alpha"), served_product("beta")};
  ASSERT_TRUE(cache(products));
  for (const model::RepositoryProduct& product : products) {
    ASSERT_TRUE(product.icon_path);
    EXPECT_EQ(*product.icon_path, repository_icon_path(data.path(), product.icon));
    EXPECT_EQ(read_file(*product.icon_path), png_bytes(product.id));
  }
  EXPECT_EQ(requests_for("/icons/alpha.png"), 1u);

  // New product objects without an `icon_path`, and an offline call: the paths can only come from
  // the files stored by the first call. The request count of 1 below covers both calls.
  std::vector<model::RepositoryProduct> again = {served_product("alpha"), served_product("beta")};
  ASSERT_TRUE(cache(again, true));
  EXPECT_EQ(again[1].icon_path, products[1].icon_path);
  EXPECT_EQ(requests_for("/icons/alpha.png"), 1u);
}

TEST_F(RepositoryIconTest, SameDigestSharesOneFile) {
  model::RepositoryProduct alpha = served_product("alpha");
  model::RepositoryProduct twin = served_product("twin");
  // Copies address, digest and size together, so both products describe the same file and the
  // second one finds it already stored.
  twin.icon = alpha.icon;
  std::vector<model::RepositoryProduct> products = {alpha, twin};
  ASSERT_TRUE(cache(products));
  EXPECT_EQ(products[0].icon_path, products[1].icon_path);
  EXPECT_EQ(requests_for("/icons/alpha.png"), 1u);
}

TEST_F(RepositoryIconTest, DamagedCachedIconIsFetchedAgainUnlessOffline) {
  std::vector<model::RepositoryProduct> products = {served_product("alpha")};
  const std::filesystem::path path = repository_icon_path(data.path(), products[0].icon);
  std::filesystem::create_directories(path.parent_path());
  // Puts 7 bytes where the 21-byte icon of "alpha" belongs (8 signature bytes, 8 of text, 5 of
  // id). A file that merely exists must not count as cached.
  write_file(path.parent_path(), path.filename().string(), "damaged");

  // Offline there is no way to replace the damaged file, so the call fails and leaves `icon_path`
  // unset; the online call afterwards rewrites the same path.
  EXPECT_EQ(cache(products, true).error(), "Repository icon cache unavailable");
  EXPECT_FALSE(products[0].icon_path);
  ASSERT_TRUE(cache(products));
  EXPECT_EQ(read_file(path), png_bytes("alpha"));
}

TEST_F(RepositoryIconTest, FailuresStopAtTheFirstProduct) {
  // Declares the 21 bytes of its own icon while the server sends 22, so the size check refuses it.
  model::RepositoryProduct wrong = served_product("wrong");
  server.on("GET", "/icons/wrong.png",
            [](const ts::Request&) { return ts::text_answer(png_bytes("other!"), 200, "image/png"); });
  model::RepositoryProduct missing = served_product("missing");
  server.on("GET", "/icons/missing.png", [](const ts::Request&) { return ts::text_answer("", 404); });
  model::RepositoryProduct failing = served_product("failing");
  server.on("GET", "/icons/failing.png", [](const ts::Request&) { return ts::text_answer("", 503); });
  model::RepositoryProduct not_png = served_product("notpng");
  // Digest and size both match the 10 bytes served, which leaves the check of the content itself
  // as the reason for refusal.
  not_png.icon = {server.url("/icons/notpng.png"), feed::sha256_hex("plain text"), 10};
  server.on("GET", "/icons/notpng.png",
            [](const ts::Request&) { return ts::text_answer("plain text", 200, "image/png"); });

  struct Case {
    model::RepositoryProduct product;
    std::string error;
  };
  const Case cases[] = {
      {missing, "Repository icon unavailable"},
      {failing, "localhost:" + std::to_string(server.port()) + " answered HTTP 503"},
      {wrong, feed::bilingual_text(feed::FeedError::SizeMismatch)},
      {not_png, feed::bilingual_text(feed::FeedError::InvalidRelease)},
  };
  // The table already holds its own copy of `wrong` with the old size of 21. Raising this one to
  // 22 lets it pass the size check at the end of the test, where the digest then fails.
  wrong.icon.size = png_bytes("other!").size();
  for (const Case& c : cases) {
    // The failing product sits between two good ones, so one run shows that earlier work is kept,
    // that later products are not touched, and that no file is left at the failed icon's path.
    std::vector<model::RepositoryProduct> products = {served_product("alpha"), c.product, served_product("beta")};
    EXPECT_EQ(cache(products).error(), c.error) << c.product.id;
    EXPECT_TRUE(products[0].icon_path) << "done before the failure";
    EXPECT_FALSE(products[2].icon_path) << "never reached";
    EXPECT_FALSE(std::filesystem::exists(repository_icon_path(data.path(), c.product.icon)));
  }

  std::vector<model::RepositoryProduct> products = {wrong};
  EXPECT_EQ(cache(products).error(), feed::bilingual_text(feed::FeedError::IntegrityFailed));
}

}  // namespace
}  // namespace tolvane::native
