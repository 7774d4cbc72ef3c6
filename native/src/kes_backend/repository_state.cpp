/*
 * Holds the process-wide repository list, the last stored refresh and the validity windows, behind
 * three separate mutexes. A generation number ties a refresh to the list it began with: a caller
 * takes a snapshot, works without the lock, then offers its result to store_refresh, which refuses
 * it if the settings changed in between. The free functions at the end reach the one shared
 * instance.
 */
#include "native/kes_backend/repository_state.h"

#include <utility>

namespace tolvane::native {

// Compares position by position, so the same repositories in another order count as a change.
// Differences in fields outside these five do not.
bool same_repository_settings(const std::vector<feed::RepositoryConfig>& a,
                              const std::vector<feed::RepositoryConfig>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].url != b[i].url || a[i].public_key != b[i].public_key ||
        a[i].enabled != b[i].enabled || a[i].core != b[i].core) {
      return false;
    }
  }
  return true;
}

RepositoryState::RepositoryState() : list_{feed::default_repository()} {}

RepositoryState::Snapshot RepositoryState::snapshot() {
  std::lock_guard lock(list_mutex_);
  // List and number are read under one lock, so the number belongs to exactly this list.
  return {list_, generation_.load()};
}

void RepositoryState::set_repositories(std::vector<feed::RepositoryConfig> repositories) {
  feed::normalize_repositories(repositories);
  std::lock_guard lock(list_mutex_);
  // Normalizing comes first so that the comparison sees both lists in the same form. The list is
  // replaced even when the generation stays, which lets fields outside the comparison change
  // without discarding a running refresh.
  if (!same_repository_settings(list_, repositories)) generation_.fetch_add(1);
  list_ = std::move(repositories);
}

bool RepositoryState::list_unchanged(const std::vector<feed::RepositoryConfig>& repositories) {
  std::lock_guard lock(list_mutex_);
  return same_repository_settings(list_, repositories);
}

std::optional<feed::RepositoryConfig> RepositoryState::find_enabled(std::string_view id) {
  std::lock_guard lock(list_mutex_);
  for (const feed::RepositoryConfig& repository : list_) {
    if (repository.id == id && repository.enabled) return repository;
  }
  return std::nullopt;
}

bool RepositoryState::has_id_or_url(std::string_view id, std::string_view url) {
  std::lock_guard lock(list_mutex_);
  for (const feed::RepositoryConfig& repository : list_) {
    if (repository.id == id || repository.url == url) return true;
  }
  return false;
}

bool RepositoryState::store_refresh(std::uint64_t generation, std::vector<feed::RepositoryConfig> repositories,
                                    const RepositoryRefresh& result) {
  std::lock_guard lock(list_mutex_);
  // Example: a refresh starts at generation 4, the user's list changes and makes it 5, and the
  // result for 4 is dropped here. The check and the write share one lock, so no change can slip
  // between them.
  if (generation_.load() != generation) return false;
  list_ = std::move(repositories);
  // Taken while list_mutex_ is held; code that needs both must keep this order to avoid a
  // deadlock.
  std::lock_guard last_lock(last_mutex_);
  last_ = result;
  return true;
}

std::optional<RepositoryRefresh> RepositoryState::last_refresh() {
  std::lock_guard lock(last_mutex_);
  return last_;
}

void RepositoryState::replace_windows(RepositoryWindows windows) {
  std::lock_guard lock(windows_mutex_);
  // After the swap the old map sits in the parameter, so it is freed after the lock is released.
  windows_.swap(windows);
}

std::optional<ValidityWindow> RepositoryState::window(std::string_view id) {
  std::lock_guard lock(windows_mutex_);
  const auto found = windows_.find(std::string(id));
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

RepositoryState& repository_state() {
  // Never destroyed: worker threads that outlive main may still reach it.
  static RepositoryState* const state = new RepositoryState();
  return *state;
}

void set_repositories(std::vector<feed::RepositoryConfig> repositories) {
  repository_state().set_repositories(std::move(repositories));
}

std::optional<RepositoryRefresh> last_repository_refresh() { return repository_state().last_refresh(); }

bool repository_list_unchanged(const std::vector<feed::RepositoryConfig>& repositories) {
  return repository_state().list_unchanged(repositories);
}

std::optional<std::string> repository_key(std::string_view id) {
  std::optional<feed::RepositoryConfig> found = repository_state().find_enabled(id);
  // A disabled repository yields no key, just like an unknown one.
  if (!found) return std::nullopt;
  return std::move(found->public_key);
}

}  // namespace tolvane::native
