#pragma once
// Rows shared by the details drawer and the cards: the meta row of pieces split at " · ", laid out
// in the interface language's direction, and the column under a card's icon.

#include <functional>
#include <string_view>

#include "model/brand_profile.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// A row as wide as the space left and as tall as the interaction height, right to left in Arabic
// whatever the enclosing layout's direction, holding details_dot_row of `text`.
void bidi_row(Ui& ui, std::string_view text);

// The column under a card's icon: `new_badge` draws the card's "New" badge in a row of its own,
// then the app's tagline (card_tagline) follows as a body label. `spacing` is the column's
// vertical item spacing.
void card_new_badge(Ui& ui, float spacing, const model::BrandProfile& profile, const model::ProfileApp& app,
                    const std::function<void(Ui&)>& new_badge);

}  // namespace tolvane::ui
