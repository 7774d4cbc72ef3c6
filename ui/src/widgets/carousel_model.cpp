/*
 * Works out the wording, colours and geometry of the carousel's placeholder and arrows from plain
 * values, and draws nothing itself.
 */
#include "ui/widgets/carousel_model.h"

#include <algorithm>

#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

std::string placeholder_message(const std::optional<std::string>& failure) {
  return std::string(tr(failure ? "Pictures couldn't be loaded. Reopen this page to try again." : "Loading pictures…"));
}

PlaceholderLook placeholder_look(const Palette& palette, bool backdrop) {
  if (backdrop) return {premultiplied(0x0e0e0e, 14), premultiplied(0xbebebe, 190)};
  return {palette.sunken, palette.text_faint};
}

// Leaves 16 free on each side. A rectangle of 32 or less still gets 1, so the wrap width stays
// positive.
float placeholder_wrap_width(const Rect& rect) { return std::max(rect.width() - 32.0f, 1.0f); }

Vec2 centred_text_origin(const Rect& rect, Vec2 text_size) { return rect.centre() - text_size * 0.5f; }

ArrowLook carousel_arrow_look(const Palette& palette, bool hovered) {
  if (hovered) return {palette.inverse, palette.on_inverse, palette.border};
  return {scale_colour(palette.background, 0.92f), palette.text_strong, palette.border};
}

// The sign of d turns the chevron: around centre (20, 20), previous gives (23.5, 14), (16.5, 20),
// (23.5, 26), with its tip to the left.
std::array<Vec2, 3> chevron_points(const Rect& rect, bool previous) {
  const Vec2 c = rect.centre();
  const float d = previous ? -3.5f : 3.5f;
  return {Vec2{c.x - d, c.y - 6.0f}, Vec2{c.x + d, c.y}, Vec2{c.x - d, c.y + 6.0f}};
}

}  // namespace tolvane::ui
