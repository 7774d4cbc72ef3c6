#pragma once
// The backend's side of the user's repositories, kept once per process: the repository list with
// its change counter, the last stored refresh, and the validity windows of the accepted documents.
// Each has a lock of its own. Written by set_repositories (the window's SetRepositories) and by
// the end of a refresh whose list was not replaced meanwhile; read by the add, channel and
// install checks.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "feed/repository_list.h"
#include "model/catalog.h"

namespace tolvane::native {

// The result of a repository refresh, carried by RepositoriesRefreshed and kept as the last refresh.
struct RepositoryRefresh {
  std::vector<feed::RepositoryConfig> repositories;  // the refreshed list, in list order
  std::vector<model::RepositoryProduct> products;    // the merged catalog
  std::vector<std::string> new_products;  // ids not in the previous catalog and not retained, in catalog order
  bool is_unsigned = false;               // an accepted document was trusted only as UnsignedAllowed
};

// Unix seconds of one accepted document's `created` and `expires`.
struct ValidityWindow {
  std::int64_t created = 0;
  std::int64_t expires = 0;

  friend bool operator==(const ValidityWindow&, const ValidityWindow&) = default;
};

// Repository id to the window of the document last accepted for it.
using RepositoryWindows = std::unordered_map<std::string, ValidityWindow>;

// True when both lists have the same length and, position by position, equal id, url,
// public_key, enabled and core (texts byte for byte). Names, counts, times, statuses and
// conflicts are results of refreshes and do not count.
bool same_repository_settings(const std::vector<feed::RepositoryConfig>& a,
                              const std::vector<feed::RepositoryConfig>& b);

// The three pieces of repository state. The program has one (repository_state()); tests make
// their own. Lock order where two are held: list, then last refresh; the windows lock is never
// held with another.
class RepositoryState {
 public:
  // The list starts as the built-in repository alone (status Offline); counter 0; no last
  // refresh; no windows.
  RepositoryState();
  RepositoryState(const RepositoryState&) = delete;
  RepositoryState& operator=(const RepositoryState&) = delete;

  struct Snapshot {
    std::vector<feed::RepositoryConfig> repositories;
    std::uint64_t generation = 0;
  };
  // A copy of the list with the counter, read under one hold of the list lock.
  Snapshot snapshot();

  // Normalises the list and puts it in place of the current one, raising the counter when the
  // settings differ; statuses, names and counts are taken over in any case.
  void set_repositories(std::vector<feed::RepositoryConfig> repositories);

  // same_repository_settings of the current list and `repositories`.
  bool list_unchanged(const std::vector<feed::RepositoryConfig>& repositories);

  // A copy of the first entry with this id that is enabled; none when there is none.
  std::optional<feed::RepositoryConfig> find_enabled(std::string_view id);

  // True when an entry (enabled or not, the core one included) has this id or this url.
  bool has_id_or_url(std::string_view id, std::string_view url);

  // When the counter still reads `generation`: the list becomes `repositories` and `result` the
  // last refresh, and true is returned. Otherwise nothing changes: the list was replaced meanwhile.
  bool store_refresh(std::uint64_t generation, std::vector<feed::RepositoryConfig> repositories,
                     const RepositoryRefresh& result);

  // A copy of the last stored refresh; none before the first.
  std::optional<RepositoryRefresh> last_refresh();

  // Puts a whole new set of windows in place of the old one.
  void replace_windows(RepositoryWindows windows);
  std::optional<ValidityWindow> window(std::string_view id);

 private:
  std::mutex list_mutex_;
  std::vector<feed::RepositoryConfig> list_;
  std::atomic<std::uint64_t> generation_{0};  // changed and compared only under list_mutex_

  std::mutex last_mutex_;
  std::optional<RepositoryRefresh> last_;

  std::mutex windows_mutex_;
  RepositoryWindows windows_;
};

// The process-wide repository state, made on first use.
RepositoryState& repository_state();

// The operations of the process-wide state.
void set_repositories(std::vector<feed::RepositoryConfig> repositories);
std::optional<RepositoryRefresh> last_repository_refresh();
bool repository_list_unchanged(const std::vector<feed::RepositoryConfig>& repositories);
// The public key of the first enabled repository with this id; none for a disabled or unknown id.
std::optional<std::string> repository_key(std::string_view id);

}  // namespace tolvane::native
