#pragma once
// The pictures dialog headings show: an app's icon and the launcher's own.

#include <string_view>

#include "model/brand_profile.h"

namespace tolvane::ui {

// The profile's icon of the product, first match; null when it has none.
const model::ProfileIcon* product_icon(const model::BrandProfile& profile, std::string_view app_id);

// The profile's launcher icon, or the built-in one when the profile carries no picture.
const model::ProfileIcon& launcher_icon(const model::BrandProfile& profile);

}  // namespace tolvane::ui
