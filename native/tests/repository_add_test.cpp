/*
 * Tests adding a repository by address and public key against a test server, from the first checks
 * on the address to the cached record. Documents are published on the server, add_repository is
 * called through a small helper, and its result or error text, the cache files and the recorded
 * requests are compared with what is expected. The repository list is set up before a call and
 * must not grow through it. The last test goes through add_repository_job instead, which hands its
 * result over as an event that the test takes from a queue.
 */
#include "native/kes_backend/repository_add.h"

#include <gtest/gtest.h>

#include <functional>

#include "feed/deployment_signing.h"
#include "native/kes_backend/repository_cache_files.h"
#include "repository_fixture.h"
#include "test_files.h"

namespace tolvane::native {
namespace {

using namespace repository_testing;
using test_files::read_file;

class RepositoryAddTest : public RepositoryTest {
 protected:
  // Passes the inherited agent, data folder, state and system along, so a test varies just the
  // address and the key; what it put into state or environment beforehand still counts.
  Result<feed::RepositoryConfig> add(const std::string& url, const std::string& public_key) {
    return add_repository(agent, data.path(), url, public_key, state, system);
  }

  // GoogleTest builds a new fixture object for each test, so no key object is shared between
  // tests. The key that signs a document must also supply the text given to add, or the signature
  // check fails.
  RepositoryKey key;
};

TEST_F(RepositoryAddTest, VerifiedRepositoryIsCompletedAndCached) {
  // The published text is kept because the cached record must hold it byte for byte, next to the
  // signature made for it.
  const std::string body =
      publish("/repo.json", plan("example", {served_product("alpha"), served_product("beta")}), &key);
  const Result<feed::RepositoryConfig> added = add(server.url("/repo.json"), key.public_key_text());
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->id, "example");
  EXPECT_EQ(added->name.en, "Repository example");
  EXPECT_EQ(added->url, server.url("/repo.json"));
  EXPECT_EQ(added->public_key, key.public_key_text());
  EXPECT_TRUE(added->enabled);
  EXPECT_FALSE(added->core);
  EXPECT_EQ(added->product_count, 2u);
  EXPECT_EQ(added->last_refresh, now);
  EXPECT_EQ(added->status, feed::RepositoryStatus::Ok);
  EXPECT_TRUE(added->conflicts.empty());

  const auto cached = parse_cached(read_file(repository_cache_path(data.path(), added->url, added->public_key)));
  EXPECT_EQ(cached, (model::Cached{body, key.signature_file(body)}));
  // Looking at the second product shows that fetching does not stop after the first icon.
  EXPECT_EQ(read_file(repository_icon_path(data.path(), served_product("beta").icon)), png_bytes("beta"));
  EXPECT_EQ(state.snapshot().repositories.size(), 1u) << "the list changes only through SetRepositories";
}

// Each check in order, with the text the user sees.
TEST_F(RepositoryAddTest, Checks) {
  publish("/signed.json", plan("example", {served_product("alpha")}), &key);
  publish("/unsigned.json", plan("example", {}), nullptr);
  publish("/core.json", plan("kesmark", {}), &key);
  publish("/listed-id.json", plan("listed", {}), &key);
  model::RepositoryProduct no_icon = served_product("noicon");
  // The document that lists this icon is signed and current, so the 404 is what makes the add
  // fail.
  server.on("GET", "/icons/noicon.png", [](const ts::Request&) { return ts::text_answer("", 404); });
  publish("/no-icon.json", plan("example", {no_icon}), &key);
  model::RepositoryProduct bad_icon = served_product("badicon");
  // The digest is well formed, 64 hex digits, but does not match the served icon: the download
  // works and the comparison fails.
  bad_icon.icon.sha256 = std::string(64, 'b');
  publish("/bad-icon.json", plan("example", {bad_icon}), &key);
  DocumentPlan old = plan("example", {});
  // An expiry equal to the current time already counts as expired, so a document has to expire
  // later than now to be accepted.
  old.expires = now;
  publish("/expired.json", old, &key);

  // This entry shares its id with /listed-id.json but has another address, so that row can match
  // by id alone. It is disabled to show that a disabled entry still holds its id.
  feed::RepositoryConfig listed = user_repository("listed", "/elsewhere.json", key);
  listed.enabled = false;
  // The reverse case: the entry's id is "address" while the document says "example", so the match
  // comes from the address.
  feed::RepositoryConfig by_address = user_repository("address", "/signed-again.json", key);
  publish("/signed-again.json", plan("example", {}), &key);
  state.set_repositories(with_core({listed, by_address}));

  const std::string pair_url = feed::bilingual_text(feed::FeedError::InvalidUrl);
  const std::string pair_key(kInvalidRepositoryKey);
  const std::string good_key = key.public_key_text();
  struct Case {
    const char* what;
    std::string url;
    std::string key;
    std::string error;
    // Runs after the environment is cleared and just before the add; the empty default lets a row
    // without special needs leave it out.
    std::function<void()> before = [] {};
  };
  // Each row should break one rule and pass the checks before it, because the first failure
  // decides the text. For example, "unsigned but allowed" uses the same document as "no
  // signature"; with the variable set it no longer ends in the Unsigned error, yet the add still
  // refuses it with a text of its own.
  const Case cases[] = {
      {"http to a remote host", "http://example.test/repo.json", good_key, pair_url},
      {"http to the loopback host without the switch", "http://127.0.0.1:1/repo.json", good_key, pair_url},
      {"address with a query", server.url("/signed.json?x=1"), good_key, pair_url},
      {"key of 43 characters", server.url("/signed.json"), good_key.substr(0, 43), pair_key},
      {"built-in P-256 key", server.url("/signed.json"), std::string(feed::kBuiltinCatalogKeyText), pair_key},
      {"document 404", server.url("/missing.json"), good_key, "Repository unavailable"},
      {"no signature", server.url("/unsigned.json"), good_key, feed::bilingual_text(feed::FeedError::Unsigned)},
      {"signed by another key", server.url("/signed.json"), RepositoryKey().public_key_text(),
       feed::bilingual_text(feed::FeedError::SignatureInvalid)},
      {"expired", server.url("/expired.json"), good_key, feed::bilingual_text(feed::FeedError::Expired)},
      {"unsigned but allowed", server.url("/unsigned.json"), good_key,
       "A signed repository is required / يلزم مستودع موقّع", [this] { environment["TOLVANE_ALLOW_UNSIGNED"] = "1"; }},
      {"the core repository's id", server.url("/core.json"), good_key, "The core repository is already configured"},
      {"id already listed, disabled", server.url("/listed-id.json"), good_key, "Repository already configured"},
      {"address already listed", server.url("/signed-again.json"), good_key, "Repository already configured"},
      {"icon missing", server.url("/no-icon.json"), good_key, "Repository icon unavailable"},
      {"icon damaged", server.url("/bad-icon.json"), good_key, feed::bilingual_text(feed::FeedError::IntegrityFailed)},
  };
  for (const Case& c : cases) {
    // Without this the variable set by "unsigned but allowed" would carry over into the rows after
    // it.
    environment.clear();
    c.before();
    server.clear_requests();
    const Result<feed::RepositoryConfig> added = add(c.url, c.key);
    // An add that succeeds has no error to compare, so this ends the test, whereas a wrong text
    // below lets the other rows run.
    ASSERT_FALSE(added) << c.what;
    EXPECT_EQ(added.error(), c.error) << c.what;
  }
}

// The second call has a good address with a published document behind it, so the empty request
// list proves that the key is checked before the download too.
TEST_F(RepositoryAddTest, ChecksEndBeforeAnythingIsDownloaded) {
  publish("/signed.json", plan("example", {}), &key);
  EXPECT_FALSE(add("http://example.test/repo.json", key.public_key_text()));
  EXPECT_FALSE(add(server.url("/signed.json"), std::string(feed::kBuiltinCatalogKeyText)));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RepositoryAddTest, CacheFileThatCannotBeWritten) {
  publish("/repo.json", plan("example", {served_product("alpha")}), &key);
  const std::filesystem::path target =
      repository_cache_path(data.path(), server.url("/repo.json"), key.public_key_text());
  // A folder standing at the file's own path lets everything up to the final replacement succeed
  // and makes just that step fail.
  std::filesystem::create_directories(target);
  const Result<feed::RepositoryConfig> added = add(server.url("/repo.json"), key.public_key_text());
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), "Cannot replace repository cache");
  EXPECT_TRUE(std::filesystem::exists(repository_icon_path(data.path(), served_product("alpha").icon)))
      << "icons fetched before the failure stay";
}

TEST_F(RepositoryAddTest, JobAnswersWithOneEvent) {
  // The job works on the process's own state, environment and clock.
  const std::int64_t real_now = RepositorySystem::system_unix_seconds();
  // The document's times must fit the real clock: created 60 s ago and valid for another 86,400 s,
  // one day, which leaves ample room for a slow run.
  publish("/repo.json", {"example", "Example", real_now - 60, real_now + 86'400, {}}, &key);
  auto backend_state = std::make_shared<BackendState>(nullptr, model::Manifest{}, FeedThrottle{});

  // Without an agent the job still answers with one event carrying the error, and sends no
  // request. The event is read straight after the call, so it must be queued before the job
  // returns.
  add_repository_job(std::nullopt, data.path(), server.url("/repo.json"), key.public_key_text(), backend_state);
  std::vector<BackendEvent> events = take_events(backend_state->events);
  ASSERT_EQ(events.size(), 1u);
  // This reference points into events, which is assigned anew below, so it must not be used after
  // the second job. std::get throws if the event is of another type.
  const auto& without = std::get<event::RepositoryAdded>(events[0]).result;
  ASSERT_FALSE(without);
  EXPECT_EQ(without.error(), "Secure connections unavailable");
  EXPECT_TRUE(server.requests().empty());

  add_repository_job(agent, data.path(), server.url("/repo.json"), key.public_key_text(), backend_state);
  events = take_events(backend_state->events);
  // A count of one again shows that the first event was taken out of the queue and not delivered
  // twice.
  ASSERT_EQ(events.size(), 1u);
  const auto& with = std::get<event::RepositoryAdded>(events[0]).result;
  ASSERT_TRUE(with) << with.error();
  EXPECT_EQ((*with)->id, "example");
  EXPECT_EQ((*with)->status, feed::RepositoryStatus::Ok);
}

}  // namespace
}  // namespace tolvane::native
