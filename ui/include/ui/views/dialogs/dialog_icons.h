#pragma once
// The pictures dialog headings show: an app's icon and the launcher's own.

#include <string_view>

#include "model/brand_profile.h"

namespace tolvane::ui {

// The active profile's icon of the product, first match; null when it has none.
const model::ProfileIcon* product_icon(std::string_view app_id);

// The active profile's launcher icon, or the built-in one when the profile carries no picture.
const model::ProfileIcon& launcher_icon();

}  // namespace tolvane::ui
