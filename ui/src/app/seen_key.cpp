#include "ui/app/seen_key.h"

#include "feed/repository_list.h"
#include "model/brand_profile.h"

namespace tolvane::ui {

std::string seen_key(std::string_view app_id) {
  std::string key(feed::kCoreRepositoryId);
  native::visit_repository_product(app_id, [&](const native::RepositoryProduct& product) { key = product.repo_id; });
  key += ':';
  key += app_id;
  return key;
}

}  // namespace tolvane::ui
