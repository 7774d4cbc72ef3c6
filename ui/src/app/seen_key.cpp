#include "ui/app/seen_key.h"

#include <optional>

#include "feed/repository_list.h"
#include "model/brand_profile.h"

namespace tolvane::ui {

std::string seen_key(std::string_view app_id) {
  const std::optional<native::RepositoryProduct> product = native::find_repository_product(app_id);
  std::string key = product ? product->repo_id : std::string(feed::kCoreRepositoryId);
  key += ':';
  key += app_id;
  return key;
}

}  // namespace tolvane::ui
