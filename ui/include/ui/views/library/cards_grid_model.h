#pragma once
// The card grid's geometry (columns, card size, the one allocation that holds every card) and the
// small facts a card shows: its number and its hover tint.

#include <cstddef>
#include <string>
#include <string_view>

#include "model/brand_profile.h"
#include "ui/app/app_labels.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

inline constexpr float kGridColumnWidth = 320.0f;  // one column per this much width
inline constexpr float kCatalogCardHeight = 360.0f;
inline constexpr float kFeedCardHeight = 280.0f;

struct GridGeometry {
  std::size_t columns = 1;
  std::size_t rows = 0;
  float card_width = 0.0f;
  float card_height = 0.0f;
  Vec2 size;  // of the whole allocation; neighbouring cards share their 1 pt border

  // The cell of the card at `index` (counting every id) from the allocation's top-left corner.
  Rect card(Vec2 origin, std::size_t index) const;
};

GridGeometry grid_geometry(float available_width, std::size_t count, bool catalog_override);

// Whether the library draws the item `index` of `count` (a card, a list row, a table row) whose
// rectangle is `item`, in rows `pitch` apart, where `visible` is the part in sight. A long library
// draws only what is in sight. While keys lead focus (or a screen reader reads the window, which
// brings the next one into view) it also draws, so that keyboard focus can
// always move on, the row just past each visible edge (where Tab, Shift+Tab and the arrows go next;
// focus arriving there scrolls it into view) and its first and last items (where Tab from above
// and Shift+Tab from below enter). The rest costs nothing.
bool draws_library_item(const Rect& item, float pitch, const Rect& visible, std::size_t index, std::size_t count,
                        bool keys_lead_focus);

// The app's 1-based position in the profile, at least two digits; empty when not listed.
std::string card_number(const model::BrandProfile& profile, std::string_view app_id);

// The card's fill: the background mixed towards the accent by 0.05 × the hover value.
Colour card_fill(Colour background, model::Rgb accent, float hover);

// The colour of an app's accent, opaque.
Colour rgb_colour(model::Rgb rgb);

// The Palette colour of a status text's tone.
Colour status_tone_colour(const Palette& palette, StatusTone tone);

// Offsets the views compute are rounded to the nearest 1/32 pt.
float round_to_32nd(float value);

}  // namespace tolvane::ui
