#pragma once
// The user's repositories as the backend reaches them: the list, adding one, refreshing them all
// and installing their merged catalog as the active profile.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "feed/repository_list.h"
#include "native/http/http_agent.h"
#include "native/jobs/backend_state.h"

namespace tolvane::native {

struct RepositoryRefresh;

class RepositoryService {
 public:
  virtual ~RepositoryService() = default;

  // Replaces the repository list the next refresh reads.
  virtual void set_list(std::vector<feed::RepositoryConfig> list) = 0;
  // The worker body of an AddRepository request; it reports RepositoryAdded on `state`.
  virtual void add(const std::optional<HttpAgent>& agent, const std::filesystem::path& data_root, std::string url,
                   std::string public_key, const std::shared_ptr<BackendState>& state) = 0;
  // Refreshes every enabled repository; `installed` holds the ids that count as installed.
  virtual std::shared_ptr<const RepositoryRefresh> refresh(const HttpAgent& agent,
                                                           const std::filesystem::path& data_root,
                                                           const std::unordered_set<std::string>& installed) = 0;
  // The catalog of the copies stored by earlier refreshes and adds, without the network; none
  // where there is no such store.
  virtual std::shared_ptr<const RepositoryRefresh> read_cache(const HttpAgent& agent,
                                                              const std::filesystem::path& data_root,
                                                              const std::unordered_set<std::string>& installed) {
    (void)agent;
    (void)data_root;
    (void)installed;
    return nullptr;
  }
  // False when the user replaced the repository list while this refresh ran.
  virtual bool list_unchanged(const RepositoryRefresh& refresh) = 0;
  // Makes the refresh's merged catalog the active profile; the error is meant for the user.
  virtual Result<void> install_catalog(const RepositoryRefresh& refresh) = 0;
};

// The process-wide repository list, fetched and cached under the data root.
std::shared_ptr<RepositoryService> program_repositories();

}  // namespace tolvane::native
