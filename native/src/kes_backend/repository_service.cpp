/*
 * Connects the RepositoryService interface to the free functions that do the repository work. The
 * object holds no data of its own, so instances made by program_repositories share whatever state
 * those functions keep. A refresh result, fresh or cached, leaves as a shared pointer to const;
 * the caller can hand it back later to ask whether the list still matches it, or to install the
 * catalog it carries.
 */
#include "native/kes_backend/repository_service.h"

#include <utility>

#include "feed/repository_document.h"
#include "model/brand_profile.h"
#include "native/kes_backend/repository_add.h"
#include "native/kes_backend/repository_refresh.h"
#include "native/kes_backend/repository_state.h"

namespace tolvane::native {

namespace {

class ProgramRepositories final : public RepositoryService {
 public:
  void set_list(std::vector<feed::RepositoryConfig> list) override { set_repositories(std::move(list)); }

  void add(const std::optional<HttpAgent>& agent, const std::filesystem::path& data_root, std::string url,
           std::string public_key, const std::shared_ptr<BackendState>& state) override {
    add_repository_job(agent, data_root, std::move(url), std::move(public_key), state);
  }

  std::shared_ptr<const RepositoryRefresh> refresh(const HttpAgent& agent, const std::filesystem::path& data_root,
                                                   const std::unordered_set<std::string>& installed) override {
    return std::make_shared<const RepositoryRefresh>(refresh_repositories(agent, data_root, installed));
  }

  std::shared_ptr<const RepositoryRefresh> read_cache(const HttpAgent& agent, const std::filesystem::path& data_root,
                                                      const std::unordered_set<std::string>& installed) override {
    std::optional<RepositoryRefresh> cached = cached_repositories(agent, data_root, installed);
    // Null means that cached_repositories had nothing to offer, which callers must tell apart from
    // a refresh that holds no products.
    if (!cached) return nullptr;
    return std::make_shared<const RepositoryRefresh>(std::move(*cached));
  }

  bool list_unchanged(const RepositoryRefresh& refresh) override {
    return repository_list_unchanged(refresh.repositories);
  }

  Result<void> install_catalog(const RepositoryRefresh& refresh) override {
    // The callback answers true exactly when verify_icon_bytes returns no value, so the negation
    // must follow that function's convention if it ever changes.
    return model::install_repository_catalog(refresh.products,
                                             [](std::string_view bytes, const model::RepositoryIcon& icon) {
                                               return !feed::verify_icon_bytes(icon, bytes).has_value();
                                             });
  }
};

}  // namespace

std::shared_ptr<RepositoryService> program_repositories() { return std::make_shared<ProgramRepositories>(); }

}  // namespace tolvane::native
