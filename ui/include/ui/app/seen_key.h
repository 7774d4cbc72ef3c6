#pragma once
// The keys under which the apps the user has seen are remembered.

#include <string>
#include <string_view>

#include "model/brand_profile.h"

namespace tolvane::ui {

// The product's repository id, ":" and the app id; the repository is "kesmark" for an app no
// catalog product has.
std::string seen_key(std::string_view app_id);
// The same key from the app's catalog product the caller holds (null when it has none).
std::string seen_key(const model::RepositoryProduct* product, std::string_view app_id);

}  // namespace tolvane::ui
