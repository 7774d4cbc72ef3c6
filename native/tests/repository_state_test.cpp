/*
 * Checks the repository list that the engine keeps in memory, and the counter that tells whether
 * its settings have moved. A list handed in is normalised, compared with the one held and then
 * stored; the counter rises only if the settings differ. A refresh takes a snapshot, works from it
 * and hands back its result with the snapshot's counter, so that a result for an outdated list is
 * refused. The last test goes through free functions that share one state across the process,
 * while the others each build their own.
 */
#include "native/kes_backend/repository_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolvane::native {
namespace {

using feed::RepositoryConfig;

// The address is built from the id, so entries with different ids differ in address too, but they
// share one key unless a test passes another.
RepositoryConfig user(const std::string& id, const std::string& key = std::string(43, 'k') + "=") {
  RepositoryConfig repository;
  repository.id = id;
  repository.url = "https://" + id + ".example/repo.json";
  repository.public_key = key;
  return repository;
}

// The built-in repository goes in front, so in these tests index 0 is the built-in entry and the
// first user entry is at index 1.
std::vector<RepositoryConfig> listed(std::vector<RepositoryConfig> users) {
  users.insert(users.begin(), feed::default_repository());
  return users;
}

TEST(RepositorySettings, WhatCountsAsAChange) {
  const std::vector<RepositoryConfig> base = listed({user("a"), user("b")});
  struct Case {
    const char* what;
    std::function<void(std::vector<RepositoryConfig>&)> change;
    bool same;
  };
  // Name, status, product count, last refresh and conflicts may differ without counting as a
  // change. Order, the enabled and core flags, id, address, key and length do count.
  const Case cases[] = {
      {"nothing", [](auto&) {}, true},
      {"name",
       [](auto& l) {
         l[1].name = {"Other", "آخر"};
       },
       true},
      {"status", [](auto& l) { l[1].status = feed::RepositoryStatus::Ok; }, true},
      {"product count", [](auto& l) { l[1].product_count = 9; }, true},
      {"last refresh", [](auto& l) { l[1].last_refresh = 5; }, true},
      {"conflicts", [](auto& l) { l[1].conflicts = {"x (kesmark)"}; }, true},
      {"order", [](auto& l) { std::swap(l[1], l[2]); }, false},
      {"enabled", [](auto& l) { l[2].enabled = false; }, false},
      {"core", [](auto& l) { l[2].core = true; }, false},
      {"id", [](auto& l) { l[2].id = "c"; }, false},
      {"url", [](auto& l) { l[2].url += "x"; }, false},
      {"key", [](auto& l) { l[2].public_key[0] = 'j'; }, false},
      {"length", [](auto& l) { l.pop_back(); }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so one change can't hide or cause the result of the
    // next.
    std::vector<RepositoryConfig> other = base;
    c.change(other);
    EXPECT_EQ(same_repository_settings(base, other), c.same) << c.what;
  }
}

TEST(RepositoryStateList, StartsWithTheBuiltInRepositoryAlone) {
  RepositoryState state;
  const RepositoryState::Snapshot snapshot = state.snapshot();
  EXPECT_EQ(snapshot.repositories, std::vector<RepositoryConfig>{feed::default_repository()});
  EXPECT_EQ(snapshot.repositories[0].status, feed::RepositoryStatus::Offline);
  EXPECT_EQ(snapshot.generation, 0u);
  EXPECT_FALSE(state.last_refresh());
}

TEST(RepositoryStateList, CounterRisesOnlyWhenSettingsChangeButTheListIsAlwaysTaken) {
  RepositoryState state;
  state.set_repositories(listed({user("a"), user("b")}));
  EXPECT_EQ(state.snapshot().generation, 1u);

  std::vector<RepositoryConfig> renamed = listed({user("a"), user("b")});
  renamed[1].name = {"Shown", "معروض"};
  renamed[1].status = feed::RepositoryStatus::Ok;
  state.set_repositories(renamed);
  EXPECT_EQ(state.snapshot().generation, 1u) << "the same settings";
  EXPECT_EQ(state.snapshot().repositories[1].name.en, "Shown") << "but the list is replaced";

  // The same two entries swapped are a change of settings, so the counter goes from 1 to 2.
  state.set_repositories(listed({user("b"), user("a")}));
  EXPECT_EQ(state.snapshot().generation, 2u);
}

TEST(RepositoryStateList, ListIsNormalisedOnTheWayIn) {
  RepositoryState state;
  RepositoryConfig bad = user("Bad");
  // Two entries go in and two come out, but not the same two: the built-in one is added in front
  // and "Bad" is dropped.
  state.set_repositories({user("a"), bad});
  const auto repositories = state.snapshot().repositories;
  ASSERT_EQ(repositories.size(), 2u);
  EXPECT_TRUE(repositories[0].core);
  EXPECT_EQ(repositories[1].id, "a");
  EXPECT_TRUE(state.list_unchanged(listed({user("a")})));
  // The list asked about is not completed first: without the built-in entry it differs from the
  // stored one.
  EXPECT_FALSE(state.list_unchanged({user("a")}));
}

TEST(RepositoryStateList, FindsEnabledEntriesAndListedIdsOrAddresses) {
  RepositoryState state;
  RepositoryConfig off = user("off");
  off.enabled = false;
  state.set_repositories(listed({user("a"), off}));
  EXPECT_EQ(state.find_enabled("a")->url, "https://a.example/repo.json");
  EXPECT_FALSE(state.find_enabled("off"));
  EXPECT_FALSE(state.find_enabled("nobody"));
  EXPECT_TRUE(state.find_enabled("kesmark")->core);

  // A match on either id or address is enough, and disabled entries count, unlike in find_enabled.
  EXPECT_TRUE(state.has_id_or_url("off", "https://elsewhere/"));
  EXPECT_TRUE(state.has_id_or_url("new", "https://off.example/repo.json"));
  EXPECT_TRUE(state.has_id_or_url("kesmark", "https://elsewhere/"));
  EXPECT_FALSE(state.has_id_or_url("new", "https://elsewhere/"));
}

TEST(RepositoryStateList, RefreshIsStoredOnlyWhenTheCounterHasNotMoved) {
  RepositoryState state;
  state.set_repositories(listed({user("a")}));
  const RepositoryState::Snapshot before = state.snapshot();

  std::vector<RepositoryConfig> refreshed = before.repositories;
  refreshed[1].status = feed::RepositoryStatus::Ok;
  RepositoryRefresh result;
  result.repositories = refreshed;
  result.new_products = {"x"};
  EXPECT_TRUE(state.store_refresh(before.generation, refreshed, result));
  EXPECT_EQ(state.snapshot().repositories[1].status, feed::RepositoryStatus::Ok);
  EXPECT_EQ(state.last_refresh()->new_products, std::vector<std::string>{"x"});

  // Replacing "a" with "b" moves the counter past the value in the earlier snapshot, so the second
  // store must leave both the list and the last refresh as they were.
  state.set_repositories(listed({user("b")}));
  RepositoryRefresh outdated = result;
  outdated.new_products = {"y"};
  EXPECT_FALSE(state.store_refresh(before.generation, refreshed, outdated));
  EXPECT_EQ(state.snapshot().repositories[1].id, "b") << "the newer list wins";
  EXPECT_EQ(state.last_refresh()->new_products, std::vector<std::string>{"x"});
}

TEST(RepositoryStateWindows, ReplacedWhole) {
  RepositoryState state;
  state.replace_windows({{"a", {1, 2}}, {"b", {3, 4}}});
  EXPECT_EQ(state.window("a"), (ValidityWindow{1, 2}));
  // "a" is missing from the second set, so its window goes; nothing is merged.
  state.replace_windows({{"b", {5, 6}}});
  EXPECT_FALSE(state.window("a"));
  EXPECT_EQ(state.window("b"), (ValidityWindow{5, 6}));
}

TEST(RepositoryStateProcess, KeyOfAnEnabledRepositoryOnly) {
  RepositoryConfig off = user("off", std::string(43, 'o') + "=");
  off.enabled = false;
  set_repositories(listed({user("a"), off}));
  EXPECT_EQ(repository_key("a"), std::string(43, 'k') + "=");
  EXPECT_FALSE(repository_key("off"));
  EXPECT_FALSE(repository_key("nobody"));
  EXPECT_EQ(repository_key("kesmark"), feed::default_repository().public_key);
  EXPECT_TRUE(repository_list_unchanged(listed({user("a"), off})));
  // This state outlives the test, so the list is put back; an empty list becomes the built-in
  // repository alone.
  set_repositories({});
  EXPECT_TRUE(repository_list_unchanged({feed::default_repository()}));
}

}  // namespace
}  // namespace tolvane::native
