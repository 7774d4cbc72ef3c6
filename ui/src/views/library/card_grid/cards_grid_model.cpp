/*
 * Works out where library items go, which of them need drawing, and the colours and numbers they
 * show. grid_geometry fixes columns and sizes for a width, and GridGeometry::card then places an
 * index from them. The results depend only on the inputs, with no state kept between calls.
 */
#include "ui/views/library/cards_grid_model.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ui {

// Neighbours overlap by 1 so that their borders share a line. With 3 columns, index 4 lands in
// column 1, row 1. The column count must not be zero, which grid_geometry ensures.
Rect GridGeometry::card(Vec2 origin, std::size_t index) const {
  const auto column = static_cast<float>(index % columns);
  const auto row = static_cast<float>(index / columns);
  return Rect::from_min_size({origin.x + column * (card_width - 1.0f), origin.y + row * (card_height - 1.0f)},
                             {card_width, card_height});
}

GridGeometry grid_geometry(float available_width, std::size_t count, bool catalog_override) {
  GridGeometry grid;
  const float width = std::max(0.0f, available_width);
  grid.columns = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(width / kGridColumnWidth)));
  grid.rows = (count + grid.columns - 1) / grid.columns;
  const auto n = static_cast<float>(grid.columns);
  // Solves n * card_width - (n - 1) = width: 3 columns in 898 give 300 each, starting at 0, 299
  // and 598.
  grid.card_width = (width + n - 1.0f) / n;
  grid.card_height = catalog_override ? kCatalogCardHeight : kFeedCardHeight;
  const float height = grid.rows == 0 ? 0.0f : static_cast<float>(grid.rows) * (grid.card_height - 1.0f) + 1.0f;
  grid.size = {width, height};
  return grid;
}

bool draws_library_item(const Rect& item, float pitch, const Rect& visible, std::size_t index, std::size_t count,
                        bool keys_lead_focus) {
  if (!keys_lead_focus) return item.intersects(visible);
  // While keys lead focus, both ends are drawn wherever the view is, and other items when within
  // one pitch of it.
  if (index == 0 || index + 1 == count) return true;
  const float reach = std::max(0.0f, pitch);
  return Rect{item.left, item.top - reach, item.right, item.bottom + reach}.intersects(visible);
}

// The number is the app's place in the profile, not in the list on screen: the third is "03", the
// twelfth "12", and an unknown id gives an empty string.
std::string card_number(const model::BrandProfile& profile, std::string_view app_id) {
  const auto& apps = profile.apps;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    if (apps[i].id == app_id) {
      std::string number = std::to_string(i + 1);
      if (number.size() < 2) number.insert(0, 1, '0');
      return number;
    }
  }
  return {};
}

// Full hover moves each colour channel 5% of the way to the accent: 100 towards 200 gives 105.
Colour card_fill(Colour background, model::Rgb accent, float hover) {
  const float t = 0.05f * std::clamp(hover, 0.0f, 1.0f);
  const auto mix = [t](int from, int to) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(from) + (static_cast<float>(to) - from) * t));
  };
  return (static_cast<Colour>(mix(red(background), accent.r)) << 24) |
         (static_cast<Colour>(mix(green(background), accent.g)) << 16) |
         (static_cast<Colour>(mix(blue(background), accent.b)) << 8) | mix(alpha(background), 255);
}

Colour rgb_colour(model::Rgb rgb) { return premultiply(rgb.r, rgb.g, rgb.b, 255); }

Colour status_tone_colour(const Palette& palette, StatusTone tone) {
  switch (tone) {
    case StatusTone::Success:
      return palette.success;
    case StatusTone::Warning:
      return palette.warning;
    case StatusTone::Accent:
      return palette.accent_strong;
    case StatusTone::Muted:
      return palette.text_muted;
    case StatusTone::Faint:
      return palette.text_faint;
  }
  return palette.text_faint;
}

float round_to_32nd(float value) { return std::round(value * 32.0f) / 32.0f; }

}  // namespace tolvane::ui
