/*
 * Builds the key "repository id:app id", so the same app id under two repositories gives two keys.
 */
#include "ui/app/seen_key.h"

#include "feed/repository_list.h"

namespace tolvane::ui {

std::string seen_key(std::string_view app_id) {
  std::string key;
  if (!model::visit_repository_product(
          app_id, [&](const model::RepositoryProduct& product) { key = seen_key(&product, app_id); })) {
    key = seen_key(nullptr, app_id);
  }
  return key;
}

// A null product stands for an app no repository lists; it gets the core repository's id.
std::string seen_key(const model::RepositoryProduct* product, std::string_view app_id) {
  std::string key = product != nullptr ? product->repo_id : std::string(feed::kCoreRepositoryId);
  key += ':';
  key += app_id;
  return key;
}

}  // namespace tolvane::ui
