#pragma once
// The product icons of a repository document, kept in the shared icon cache.

#include <filesystem>
#include <vector>

#include "base/result.h"
#include "model/catalog.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

// Makes sure every product's icon lies intact in the icon cache and sets its `icon_path`, in list
// order, stopping at the first failure (products before it keep their path). Cached bytes that
// still match the declared size and digest are used as they are; otherwise the icon is
// downloaded, unless `offline`. Errors: "Repository icon cache unavailable" (offline),
// "Repository icon unavailable" (404), the download's error text, the English / Arabic pair of a
// failed check, or the cache writer's text.
Result<void> cache_repository_icons(const HttpAgent& agent, const std::filesystem::path& data_root,
                                    std::vector<model::RepositoryProduct>& products, bool offline);

}  // namespace tolvane::native
