/*
 * Exercises a whole refresh: the repository list goes in through RepositoryState, documents and
 * icons come from the local server or the cache files, and the merged catalog comes back and is
 * also stored in the state. A typical test sets the list, publishes or breaks a document,
 * refreshes, then compares the returned result with the state and the files on disk. The built-in
 * repository comes first in the list and cannot be reached here unless a mirror is set, so it
 * usually contributes the built-in catalog. Time moves only when a test changes `now`, which
 * drives expiry and refresh times.
 */
#include "native/kes_backend/repository_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "native/kes_backend/repository_block.h"
#include "native/kes_backend/repository_cache_files.h"
#include "repository_fixture.h"
#include "test_files.h"

namespace tolvane::native {
namespace {

using namespace repository_testing;
using feed::RepositoryStatus;
using test_files::read_file;
using test_files::write_file;

class RepositoryRefreshTest : public RepositoryTest {
 protected:
  // Uses the same data root and state on each call, so a second refresh in a test sees the cache
  // files and the stored result of the first.
  RepositoryRefresh refresh() { return refresh_repositories(agent, data.path(), installed, state, system); }

  static std::vector<std::string> ids(const std::vector<model::RepositoryProduct>& products) {
    std::vector<std::string> out;
    for (const model::RepositoryProduct& product : products) out.push_back(product.id);
    return out;
  }
  // Keeps the order of the merged catalog, so comparisons with it also check the order of products
  // within one repository.
  static std::vector<std::string> ids_of(const std::vector<model::RepositoryProduct>& products,
                                         const std::string& repo) {
    std::vector<std::string> out;
    for (const model::RepositoryProduct& product : products) {
      if (product.repo_id == repo) out.push_back(product.id);
    }
    return out;
  }
  // Returns a pointer into `result`, valid only while that result lives, or null when no product
  // has the id.
  static const model::RepositoryProduct* find(const RepositoryRefresh& result, const std::string& id) {
    for (const model::RepositoryProduct& product : result.products) {
      if (product.id == id) return &product;
    }
    return nullptr;
  }

  // The path depends on the address and the public key, not on the entry's id or name; an entry
  // with either of the two changed looks for another file.
  std::filesystem::path cache_file(const feed::RepositoryConfig& repository) const {
    return repository_cache_path(data.path(), repository.url, repository.public_key);
  }

  // Makes the document's address answer 404 from now on.
  void take_down(const std::string& path) {
    server.on("GET", path, [](const ts::Request&) { return ts::text_answer("", 404); });
  }
  // Makes the document's address fail as a server that is away does (not a 404).
  void make_unavailable(const std::string& path) {
    server.on("GET", path, [](const ts::Request&) { return ts::text_answer("", 503); });
  }

  RepositoryKey key;
  // Ids handed to the refresh as installed. Empty unless a test fills it; it decides whether a
  // product that its repository dropped is kept.
  std::unordered_set<std::string> installed;
  const std::vector<model::RepositoryProduct> builtin = model::builtin_catalog();
};

TEST_F(RepositoryRefreshTest, FreshSignedDocumentIsAcceptedCachedAndStored) {
  const feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  // with_core puts the built-in repository in front, so in these tests index 0 is the core and the
  // user entries start at index 1.
  state.set_repositories(with_core({example}));
  const std::string body =
      publish("/repo.json", plan("example", {served_product("alpha"), served_product("beta")}), &key);

  const RepositoryRefresh result = refresh();
  ASSERT_EQ(result.repositories.size(), 2u);
  const feed::RepositoryConfig& core = result.repositories[0];
  EXPECT_EQ(core.status, RepositoryStatus::Offline) << "the built-in address is out of reach here";
  EXPECT_EQ(core.product_count, builtin.size());
  const feed::RepositoryConfig& user = result.repositories[1];
  EXPECT_EQ(user.status, RepositoryStatus::Ok);
  // The entry was created as "Stored example"; the name now comes from the verified document.
  EXPECT_EQ(user.name.en, "Repository example");
  EXPECT_EQ(user.product_count, 2u);
  EXPECT_EQ(user.last_refresh, now);
  EXPECT_FALSE(result.is_unsigned);

  EXPECT_EQ(ids_of(result.products, "example"), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(ids_of(result.products, "kesmark"), ids(builtin)) << "the core falls back to the built-in catalog";
  const model::RepositoryProduct* alpha = find(result, "alpha");
  ASSERT_TRUE(alpha && alpha->icon_path);
  EXPECT_EQ(read_file(*alpha->icon_path), png_bytes("alpha"));
  EXPECT_EQ(result.new_products, (std::vector<std::string>{"alpha", "beta"}));

  // The cache record keeps the body and signature file exactly as downloaded, so the signature can
  // be checked again when the copy is read later.
  EXPECT_EQ(parse_cached(read_file(cache_file(example))), (model::Cached{body, key.signature_file(body)}));
  ASSERT_TRUE(state.last_refresh());
  EXPECT_EQ(state.last_refresh()->repositories, result.repositories);
  EXPECT_EQ(state.snapshot().repositories, result.repositories);
  // The window is the document's own created and expires times, which plan() sets to 60 seconds
  // before and 86,400 seconds after `now`.
  EXPECT_EQ(state.window("example"), (ValidityWindow{now - 60, now + 86'400}));
  // The core fell back to the built-in catalog, which is not a document with dates, so it has no
  // window.
  EXPECT_FALSE(state.window("kesmark"));
}

TEST_F(RepositoryRefreshTest, CoreMirrorReplacesTheBuiltInCatalogButNotTheCachePath) {
  environment["TOLVANE_ALLOW_UNSIGNED"] = "1";
  environment["TOLVANE_REPOSITORY"] = server.url("/mirror.json");
  publish("/mirror.json", plan("kesmark", {served_product("mirrored", "kesmark")}), nullptr);

  // No list was set in this test, and the core is still refreshed as the single entry.
  const RepositoryRefresh result = refresh();
  ASSERT_EQ(result.repositories.size(), 1u);
  EXPECT_EQ(result.repositories[0].status, RepositoryStatus::Ok);
  EXPECT_EQ(result.repositories[0].product_count, 1u);
  EXPECT_TRUE(result.is_unsigned);
  EXPECT_EQ(ids(result.products), std::vector<std::string>{"mirrored"});
  EXPECT_TRUE(state.window("kesmark"));
  // cache_file is given the built-in entry here, so the copy fetched from the mirror is stored
  // under the path of the built-in address, not under one made from the mirror's.
  EXPECT_TRUE(std::filesystem::exists(cache_file(feed::default_repository())));
}

// Without a cached copy, a repository the refresh cannot reach keeps what the list had; one whose
// server answered that the document is gone reads "Not found" rather than offline.
TEST_F(RepositoryRefreshTest, UnreachableWithoutCacheKeepsWhatTheListHad) {
  struct Case {
    const char* what;
    int answer;
    RepositoryStatus status;
    const char* label;
  };
  const Case cases[] = {
      {"server away", 503, RepositoryStatus::Offline, "Offline"},
      {"document gone", 404, RepositoryStatus::NotFound, "Not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    feed::RepositoryConfig example = user_repository("example", "/nothing.json", key);
    // These values match nothing the server could supply, so finding them after the refresh shows
    // that they were carried over from the list.
    example.name = {"Known name", "اسم"};
    example.product_count = 7;
    example.last_refresh = 1234;
    example.status = RepositoryStatus::Ok;
    // Setting the list again at the start of each round undoes the status that the previous round
    // stored.
    state.set_repositories(with_core({example}));
    server.on("GET", "/nothing.json", [answer = c.answer](const ts::Request&) { return ts::text_answer("", answer); });

    const RepositoryRefresh result = refresh();
    const feed::RepositoryConfig& user = result.repositories[1];
    EXPECT_EQ(user.status, c.status);
    EXPECT_EQ(feed::repository_status_label(user.status, "en"), c.label);
    EXPECT_EQ(state.snapshot().repositories[1].status, c.status);
    EXPECT_EQ(user.name, example.name);
    EXPECT_EQ(user.product_count, 7u);
    EXPECT_EQ(user.last_refresh, 1234);
    EXPECT_EQ(ids(result.products), ids(builtin));
    EXPECT_TRUE(result.new_products.empty()) << "the first refresh compares against the built-in catalog";
  }
}

TEST_F(RepositoryRefreshTest, CachedCopyStandsInWhileTheRepositoryIsAway) {
  const feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  state.set_repositories(with_core({example}));
  DocumentPlan document = plan("example", {served_product("alpha")});
  // A short life of 1000 seconds, so the steps below can place the clock before, at and inside the
  // end of the window.
  document.expires = now + 1000;
  publish("/repo.json", document, &key);
  ASSERT_EQ(refresh().repositories[1].status, RepositoryStatus::Ok);

  struct Case {
    const char* what;
    ts::Handler answer;
    RepositoryStatus status;
  };
  // Both answers make the refresh use the cached copy, but the status still tells them apart: a
  // 404 says the document is gone, while an oversized body counts as a repository that is away.
  const Case cases[] = {
      {"404", [](const ts::Request&) { return ts::text_answer("", 404); }, RepositoryStatus::NotFound},
      {"over 1 MiB", [](const ts::Request&) { return ts::text_answer(std::string(kRepositoryDocumentLimit + 1, ' ')); },
       RepositoryStatus::OfflineCached},
  };
  for (const Case& c : cases) {
    server.on("GET", "/repo.json", c.answer);
    // The rounds run at kNow + 10 and kNow + 20, well before the end at kNow + 1000. Since the
    // clock has moved, a `last_refresh` of kNow can only be the time of the first, fresh copy.
    now += 10;
    const RepositoryRefresh result = refresh();
    const feed::RepositoryConfig& user = result.repositories[1];
    EXPECT_EQ(user.status, c.status) << c.what;
    EXPECT_EQ(user.last_refresh, kNow) << c.what << ": the time of the last fresh copy";
    EXPECT_EQ(ids_of(result.products, "example"), std::vector<std::string>{"alpha"}) << c.what;
    EXPECT_TRUE(state.window("example")) << c.what;
  }

  // Exactly the moment of `expires`: the end does not belong to the window, so the cached copy is
  // already refused, its products disappear and no window is stored.
  now = kNow + 1000;
  RepositoryRefresh result = refresh();
  EXPECT_EQ(result.repositories[1].status, RepositoryStatus::Expired);
  EXPECT_TRUE(ids_of(result.products, "example").empty());
  EXPECT_FALSE(state.window("example"));

  // Back inside the window, so the dates no longer stand in the way and the missing icon files
  // alone make the cached copy unusable.
  now = kNow + 500;
  std::filesystem::remove_all(repositories_dir(data.path()) / "icons");
  result = refresh();
  EXPECT_EQ(result.repositories[1].status, RepositoryStatus::Offline) << "icons are not fetched for a cached copy";
  EXPECT_TRUE(ids_of(result.products, "example").empty());
}

// What a start shows before its first refresh: the stored copies, read without the network, with
// the statuses and times the list kept from the last run, and nothing announced as new.
TEST_F(RepositoryRefreshTest, StoredCopiesGiveTheCatalogWithoutTheNetwork) {
  const feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  state.set_repositories(with_core({example}));
  publish("/repo.json", plan("example", {served_product("alpha")}), &key);
  const RepositoryRefresh first = refresh();
  ASSERT_EQ(first.repositories[1].status, RepositoryStatus::Ok);

  // The handler runs on a server thread and may outlive this function's locals, since the server
  // is stopped only in TearDown. Sharing ownership keeps the counter alive, and the atomic makes
  // it sound to read from the test's thread.
  auto asked = std::make_shared<std::atomic<int>>(0);
  server.on("GET", "/repo.json", [asked](const ts::Request&) {
    ++*asked;
    return ts::text_answer("", 404);
  });
  // Stands for the state after a restart: it gets the list saved by the first run, but neither its
  // last result nor its windows.
  RepositoryState next_run;
  next_run.set_repositories(first.repositories);
  // An hour later is still inside the one-day window, and it separates the kept `last_refresh` of
  // kNow from the current time.
  now += 3'600;
  RepositoryState nothing_stored;
  // The data root does hold the copy of "example", but this list names another address, so no
  // stored copy belongs to it. The call then returns nothing and leaves the state without a
  // result.
  nothing_stored.set_repositories(with_core({user_repository("other", "/other.json", key)}));
  EXPECT_FALSE(cached_repositories(agent, data.path(), installed, nothing_stored, system));
  EXPECT_FALSE(nothing_stored.last_refresh()) << "without any stored copy there is nothing to show";

  const std::optional<RepositoryRefresh> stored = cached_repositories(agent, data.path(), installed, next_run, system);
  ASSERT_TRUE(stored);
  const RepositoryRefresh& cached = *stored;
  EXPECT_EQ(*asked, 0) << "no repository is contacted";
  EXPECT_EQ(ids_of(cached.products, "example"), std::vector<std::string>{"alpha"});
  EXPECT_EQ(ids_of(cached.products, "kesmark"), ids(builtin));
  const feed::RepositoryConfig& user = cached.repositories[1];
  EXPECT_EQ(user.status, RepositoryStatus::Ok) << "the last run's status stands until a refresh";
  EXPECT_EQ(user.last_refresh, kNow);
  EXPECT_EQ(user.product_count, 1u);
  EXPECT_TRUE(cached.new_products.empty());
  ASSERT_TRUE(next_run.last_refresh());
  EXPECT_TRUE(next_run.window("example")) << "installs from it pass the window check";

  // A repository without a stored copy adds nothing and keeps its status.
  feed::RepositoryConfig other = user_repository("other", "/other.json", key);
  // A status that reading the cache would not produce by itself, so it can only have been kept
  // from the list.
  other.status = RepositoryStatus::SignatureInvalid;
  next_run.set_repositories(with_core({example, other}));
  // May be dereferenced directly because the stored copy of "example" guarantees a result; a
  // single usable copy is enough.
  const RepositoryRefresh partial = *cached_repositories(agent, data.path(), installed, next_run, system);
  EXPECT_EQ(partial.repositories[2].status, RepositoryStatus::SignatureInvalid);
  EXPECT_TRUE(ids_of(partial.products, "other").empty());
  EXPECT_EQ(ids_of(partial.products, "example"), std::vector<std::string>{"alpha"});
}

TEST_F(RepositoryRefreshTest, CacheFilesThatCannotStandIn) {
  const feed::RepositoryConfig example = user_repository("example", "/away.json", key);
  state.set_repositories(with_core({example}));
  // Answers 503, not 404, so the status in each case is decided by the cache file and not by the
  // server saying the document is gone.
  make_unavailable("/away.json");
  RepositoryKey stranger;
  // Has no products, so icons play no part in whether the copy is usable.
  const std::string body = document_json(plan("example", {}));
  const std::string record = model::serialize_cached({body, key.signature_file(body)});
  struct Case {
    const char* what;
    std::string file;
    RepositoryStatus status;
  };
  // Trailing spaces do not change the JSON, so the first two cases differ only in file size: a
  // file of exactly the limit is used, and one byte more counts as no cache at all, giving
  // Offline. The other files are read but refused, and the status names the reason. The "[]" body
  // carries a valid signature, so it passes that check and fails as a document.
  const Case cases[] = {
      {"just at the cap", record + std::string(kRepositoryCacheFileLimit - record.size(), ' '),
       RepositoryStatus::OfflineCached},
      {"one byte over the cap", record + std::string(kRepositoryCacheFileLimit + 1 - record.size(), ' '),
       RepositoryStatus::Offline},
      {"cut short", record.substr(0, record.size() / 2), RepositoryStatus::Unsupported},
      {"no body", R"({"signature":null})", RepositoryStatus::Unsupported},
      {"signed by another key", model::serialize_cached({body, stranger.signature_file(body)}),
       RepositoryStatus::SignatureInvalid},
      {"unsigned", model::serialize_cached({body, std::nullopt}), RepositoryStatus::SignatureInvalid},
      {"not a document", model::serialize_cached({"[]", key.signature_file("[]")}), RepositoryStatus::Unsupported},
  };
  for (const Case& c : cases) {
    // Each round overwrites the same file. The ASSERT matters because a failed write would leave
    // the previous case's record to be judged under this case's name.
    ASSERT_TRUE(write_cache_file(cache_file(example), c.file));
    EXPECT_EQ(refresh().repositories[1].status, c.status) << c.what;
  }
}

TEST_F(RepositoryRefreshTest, MissingSignatureIsRefusedUnlessUnsignedDocumentsAreAllowed) {
  state.set_repositories(with_core({user_repository("example", "/repo.json", key)}));
  publish("/repo.json", plan("example", {served_product("alpha")}), nullptr);
  // The entry has a public key but no signature is published. That ends as SignatureInvalid, and
  // the refused document does not mark the result as unsigned.
  RepositoryRefresh result = refresh();
  EXPECT_EQ(result.repositories[1].status, RepositoryStatus::SignatureInvalid);
  EXPECT_FALSE(result.is_unsigned);

  // Takes effect at the next refresh without touching the list, because the environment is looked
  // up through `system` while refreshing.
  environment["TOLVANE_ALLOW_UNSIGNED"] = "1";
  result = refresh();
  EXPECT_EQ(result.repositories[1].status, RepositoryStatus::Ok);
  EXPECT_TRUE(result.is_unsigned);
}

TEST_F(RepositoryRefreshTest, DisabledRepositoryIsNotContacted) {
  feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  example.enabled = false;
  // Left over from an earlier refresh. A disabled repository lists nothing, so its old conflicts
  // must go, while the last known product count stays for display.
  example.conflicts = {"old (kesmark)"};
  example.product_count = 3;
  state.set_repositories(with_core({example}));
  // A valid document is waiting at the address, so the empty request log and the missing products
  // come from the entry being disabled. The attempt to reach the core does not show in that log,
  // as it goes to the dead proxy.
  publish("/repo.json", plan("example", {served_product("alpha")}), &key);

  const RepositoryRefresh result = refresh();
  const feed::RepositoryConfig& user = result.repositories[1];
  EXPECT_EQ(user.status, RepositoryStatus::Disabled);
  EXPECT_TRUE(user.conflicts.empty());
  EXPECT_EQ(user.product_count, 3u);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(state.window("example"));
  EXPECT_TRUE(ids_of(result.products, "example").empty());
}

TEST_F(RepositoryRefreshTest, IconFailureRefusesAFreshDocument) {
  const feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  state.set_repositories(with_core({example}));
  model::RepositoryProduct alpha = served_product("alpha");
  // Must follow served_product, which registers the working icon at this same address; this answer
  // replaces it.
  server.on("GET", "/icons/alpha.png", [](const ts::Request&) { return ts::text_answer("", 404); });
  publish("/repo.json", plan("example", {alpha}), &key);

  const RepositoryRefresh result = refresh();
  // The document is signed and in date, yet one missing icon refuses all of it. Neither a cache
  // file nor a window is written, so a later refresh cannot fall back to a copy whose icons were
  // never stored.
  EXPECT_EQ(result.repositories[1].status, RepositoryStatus::Unsupported);
  EXPECT_FALSE(std::filesystem::exists(cache_file(example)));
  EXPECT_FALSE(state.window("example"));
}

TEST_F(RepositoryRefreshTest, FirstRepositoryToListAnIdOwnsIt) {
  RepositoryKey second_key;
  state.set_repositories(
      with_core({user_repository("first", "/first.json", key), user_repository("second", "/second.json", second_key)}));
  // Uses whatever id the built-in catalog lists first, so the clash with the core does not depend
  // on a fixed product name.
  const std::string builtin_id = builtin.at(0).id;
  publish("/first.json", plan("first", {served_product("shared", "first")}), &key);
  publish("/second.json", plan("second", {served_product("shared", "second"), served_product(builtin_id, "second")}),
          &second_key);

  // Ownership follows the order of the list: core, then "first", then "second". The later
  // repository loses the id and records it as "id (owner)", so "second" gets one conflict with
  // "first" and one with "kesmark".
  const RepositoryRefresh result = refresh();
  EXPECT_TRUE(result.repositories[1].conflicts.empty());
  EXPECT_EQ(result.repositories[2].conflicts, (std::vector<std::string>{"shared (first)", builtin_id + " (kesmark)"}));
  EXPECT_EQ(find(result, "shared")->repo_id, "first");
  EXPECT_EQ(find(result, builtin_id)->repo_id, "kesmark");
}

TEST_F(RepositoryRefreshTest, ProductsGoneFromTheirRepositoryAreRetainedWhenInstalled) {
  state.set_repositories(with_core({user_repository("example", "/repo.json", key)}));
  publish("/repo.json", plan("example", {served_product("alpha"), served_product("beta")}), &key);
  ASSERT_EQ(refresh().new_products, (std::vector<std::string>{"alpha", "beta"}));

  publish("/repo.json", plan("example", {served_product("gamma")}), &key);
  // Set only before the second refresh. From the first catalog, "alpha" is kept and marked
  // delisted because it is installed, while "beta" is dropped. Of the new catalog only "gamma"
  // counts as new, since "alpha" was known before.
  installed = {"alpha"};
  const RepositoryRefresh result = refresh();
  ASSERT_TRUE(find(result, "alpha"));
  EXPECT_TRUE(find(result, "alpha")->delisted);
  EXPECT_FALSE(find(result, "beta"));
  EXPECT_EQ(result.new_products, std::vector<std::string>{"gamma"});
  // The reason is read from the state, so it also shows that the delisted mark was stored and not
  // merely returned.
  EXPECT_EQ(error_text(repository_block_reason("alpha", state, system)), "No longer listed / لم يعد مدرجًا");
}

TEST_F(RepositoryRefreshTest, ListReplacedDuringTheRefreshIsNotOverwritten) {
  const feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  state.set_repositories(with_core({example}));
  const std::string body = document_json(plan("example", {served_product("alpha")}));
  feed::RepositoryConfig disabled = example;
  disabled.enabled = false;
  // The list is changed from inside the document's answer, which puts the change in the middle of
  // the refresh. It happens on a server thread while the refresh waits for this answer, so
  // set_repositories has to be able to finish during that wait.
  server.on("GET", "/repo.json", [this, disabled, body](const ts::Request&) {
    state.set_repositories(with_core({disabled}));
    return ts::text_answer(body, 200, "application/json");
  });
  const std::string signature = key.signature_file(body);
  server.on("GET", "/repo.json.sig", [signature](const ts::Request&) { return ts::text_answer(signature); });

  const RepositoryRefresh result = refresh();
  EXPECT_EQ(result.repositories[1].status, RepositoryStatus::Ok) << "the result still tells what was refreshed";
  // The refresh began with a list that is no longer current, so its result is returned to the
  // caller but not stored: no last refresh, no window, and the entry stays disabled.
  EXPECT_FALSE(state.last_refresh());
  EXPECT_FALSE(state.snapshot().repositories[1].enabled) << "the newer list wins";
  EXPECT_FALSE(state.window("example"));
}

// Checks made while a refresh runs still see the windows of the last stored refresh: an expired
// repository does not pass while its next document is on its way.
TEST_F(RepositoryRefreshTest, WindowsOfTheLastRefreshHoldUntilTheNextIsStored) {
  state.set_repositories(with_core({user_repository("example", "/repo.json", key)}));
  DocumentPlan first = plan("example", {served_product("alpha")});
  // Ends at kNow + 100. Moving the clock by 200 below puts the stored window 100 seconds in the
  // past, without another refresh having run.
  first.expires = now + 100;
  publish("/repo.json", first, &key);
  refresh();
  now += 200;
  ASSERT_EQ(error_text(repository_block_reason("alpha", state, system)), "Repository expired / انتهت صلاحية المستودع");

  // Built after the clock moved, so its dates start from kNow + 200 and the new document is valid.
  const std::string body = document_json(plan("example", {served_product("alpha")}));
  std::optional<std::string> during;
  server.on("GET", "/repo.json", [&, body](const ts::Request&) {
    during = error_text(repository_block_reason("alpha", state, system)).value_or("<none>");
    return ts::text_answer(body, 200, "application/json");
  });
  const std::string signature = key.signature_file(body);
  server.on("GET", "/repo.json.sig", [signature](const ts::Request&) { return ts::text_answer(signature); });
  refresh();
  // The handler wrote `during` on a server thread: it has ended once the server has stopped.
  server.stop();
  EXPECT_EQ(during, "Repository expired / انتهت صلاحية المستودع");
  // Once the refresh has stored the new window, the same question for the same product finds no
  // reason to block.
  EXPECT_EQ(error_text(repository_block_reason("alpha", state, system)), std::nullopt);
}

}  // namespace
}  // namespace tolvane::native
