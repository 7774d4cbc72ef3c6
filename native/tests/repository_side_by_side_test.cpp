// A refresh and an add of the same repository running at the same time write the same cache
// files; neither may lose or damage what the other wrote.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "feed/repository_document.h"
#include "native/kes_backend/repository_add.h"
#include "native/kes_backend/repository_cache_files.h"
#include "native/kes_backend/repository_refresh.h"
#include "repository_fixture.h"
#include "test_files.h"

namespace tolvane::native {
namespace {

using namespace repository_testing;

class RepositorySideBySideTest : public RepositoryTest {};

TEST_F(RepositorySideBySideTest, RefreshBesideAnAddKeepsEveryCacheFileWhole) {
  RepositoryKey key;
  // Many products with long texts make each write of the document take a while; their icons are
  // one shared file.
  const model::RepositoryProduct first = served_product("p0");
  std::vector<model::RepositoryProduct> products;
  for (int i = 0; i < 40; ++i) {
    model::RepositoryProduct product = repository_product("p" + std::to_string(i));
    product.icon = first.icon;
    product.tagline.en = std::string(1000, 'a' + static_cast<char>(i % 26));
    products.push_back(product);
  }
  const std::string body = publish("/repo.json", plan("example", products), &key);
  const std::string signature = key.signature_file(body);
  const model::Cached expected{body, signature};
  // The two signature requests of a round are answered together, so that the two writers that
  // follow reach the same files at about the same moment.
  std::mutex meeting_mutex;
  std::condition_variable meeting;
  int arrived = 0;
  server.on("GET", "/repo.json.sig", [&](const ts::Request&) {
    std::unique_lock lock(meeting_mutex);
    const int pair = arrived++ / 2;
    meeting.notify_all();
    meeting.wait_for(lock, std::chrono::seconds(2), [&] { return arrived >= 2 * (pair + 1); });
    return ts::text_answer(signature);
  });

  // The refresh knows the repository already; the add, with a list of its own, meets it anew.
  const feed::RepositoryConfig example = user_repository("example", "/repo.json", key);
  state.set_repositories(with_core({example}));
  RepositoryState add_state;
  const std::filesystem::path document = repository_cache_path(data.path(), example.url, example.public_key);
  const std::filesystem::path icon = repository_icon_path(data.path(), first.icon);

  constexpr int kRounds = 12;
  std::atomic<int> running{2};
  std::atomic<int> refreshed_ok{0};
  std::atomic<int> added_ok{0};
  std::mutex problems_mutex;
  std::set<std::string> problems;
  const auto problem = [&](std::string what) {
    std::lock_guard lock(problems_mutex);
    problems.insert(std::move(what));
  };
  std::thread refresher([&] {
    for (int i = 0; i < kRounds; ++i) {
      const RepositoryRefresh result = refresh_repositories(agent, data.path(), {}, state, system);
      refreshed_ok += result.repositories.at(1).status == feed::RepositoryStatus::Ok ? 1 : 0;
    }
    --running;
  });
  std::thread adder([&] {
    for (int i = 0; i < kRounds; ++i) {
      const Result<feed::RepositoryConfig> added =
          add_repository(agent, data.path(), example.url, example.public_key, add_state, system);
      if (added) {
        ++added_ok;
      } else {
        problem("add: " + added.error());
      }
    }
    --running;
  });
  // Once written, the files must always read whole.
  std::thread reader([&] {
    bool seen_document = false;
    bool seen_icon = false;
    while (running > 0) {
      if (const auto bytes = read_settled(document, kRepositoryCacheFileLimit)) {
        seen_document = true;
        if (parse_cached(*bytes) != expected) problem("document damaged");
      } else if (seen_document) {
        problem("document lost");
      }
      if (const auto bytes = read_settled(icon, kRepositoryIconLimit)) {
        seen_icon = true;
        if (feed::verify_icon_bytes(first.icon, *bytes)) problem("icon damaged");
      } else if (seen_icon) {
        problem("icon lost");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  refresher.join();
  adder.join();
  reader.join();
  // A signature request left without its pair still waits in its handler on the locals above.
  server.stop();

  EXPECT_TRUE(problems.empty()) << *problems.begin();
  EXPECT_EQ(refreshed_ok, kRounds);
  EXPECT_EQ(added_ok, kRounds);
  EXPECT_EQ(parse_cached(test_files::read_file(document)), expected);
  for (const auto& folder : {document.parent_path(), icon.parent_path()}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_NE(entry.path().extension(), ".new") << entry.path();
    }
  }
}

}  // namespace
}  // namespace tolvane::native
