#pragma once
// An app's name drawn as its two-colour wordmark.

#include "model/brand_profile.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// One label of the name at `size` points in the "display" family, the family word in the app's
// shade for the current theme. A name wider than the available width less `reserve` (the room of
// what follows it on its line) is cut with "…" and shown whole in its hover text.
Response product_wordmark(Ui& ui, const model::ProfileApp& app, float size, float reserve = 0.0f);

}  // namespace tolvane::ui
