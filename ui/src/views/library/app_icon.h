#pragma once
// An app's icon from a profile's icon table, fitted into a box.

#include <string_view>

#include "model/brand_profile.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// Paints the icon of `app_id` centred in `box`, keeping its aspect ratio; nothing when the
// profile has no icon for the app or it cannot be decoded. True when an icon was found.
bool paint_app_icon(Ui& ui, const model::BrandProfile& profile, std::string_view app_id, const Rect& box);

}  // namespace tolvane::ui
