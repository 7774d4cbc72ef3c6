#pragma once
// The scrolling body of an app's details drawer: the picture carousel (lead picture, arrows,
// caption with counter, thumbnails), the description, the numbered features and the latest
// release. Its rules live in details_body_model.h.

#include <cstddef>

#include "model/brand_profile.h"
#include "ui/app/app_row.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// Reads pictures from the screenshot cache only; writes `picture_index` (arrows, thumbnails) and
// sets `lightbox_open` when the lead picture is clicked.
void details_body(Ui& ui, LauncherApp& app, const model::ProfileDetails& details, const Palette& palette,
                  const AppRow& row);

// The thumbnail strip of `details`' pictures, tiles `tile_width` wide and `gap` apart; a click
// picks that picture.
void details_thumbnails(Ui& ui, float gap, const model::ProfileDetails& details, LauncherApp& app, float tile_width,
                        const Palette& palette, Colour accent);

// One feature card's content: "01" in the app's ink colour, the title, then the text.
void details_feature_card(Ui& ui, std::size_t index, const Palette& palette, const model::ProfileApp& product,
                          const model::ProfileFeature& feature);

// One release fact cell: the caption over the value.
void details_meta_cell(Ui& ui, std::string_view caption, const Palette& palette, std::string_view value);

}  // namespace tolvane::ui
