#pragma once
// The row of the maker's social-media icons from a brand profile.

#include "model/brand_profile.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// One (size + 8) pt square button per known service of the profile, added to the ui's current
// layout at its item spacing; a click opens the account in the browser.
void social_links(Ui& ui, const model::BrandProfile& profile, float size);

}  // namespace tolvane::ui
