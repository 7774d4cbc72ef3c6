#pragma once
// The keys under which the apps the user has seen are remembered.

#include <string>
#include <string_view>

namespace tolvane::ui {

// The product's repository id, ":" and the app id; the repository is "kesmark" for an app no
// catalog product has.
std::string seen_key(std::string_view app_id);

}  // namespace tolvane::ui
