#pragma once
// An app's name drawn as its two-colour wordmark.

#include "model/brand_profile.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// One label of the name at `size` points in the "display" family, the family word in the app's
// shade for the current theme.
Response product_wordmark(Ui& ui, const model::ProfileApp& app, float size);

}  // namespace tolvane::ui
