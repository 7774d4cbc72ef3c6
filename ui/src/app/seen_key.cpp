#include "ui/app/seen_key.h"

#include "feed/repository_list.h"

namespace tolvane::ui {

std::string seen_key(std::string_view app_id) { return seen_key(native::find_repository_product(app_id), app_id); }

std::string seen_key(const std::optional<native::RepositoryProduct>& product, std::string_view app_id) {
  std::string key = product ? product->repo_id : std::string(feed::kCoreRepositoryId);
  key += ':';
  key += app_id;
  return key;
}

}  // namespace tolvane::ui
