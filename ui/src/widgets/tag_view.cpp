/*
 * Draws two kinds of text tag, a filled pill and an outlined badge. Their functions lay out the
 * text first, because the box is sized from it, and hand tag a callback that paints the
 * background. The shared helper then reserves the space, paints and records.
 */
#include <string>

#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

Response tag(Ui& ui, std::string_view text, const Galley& galley, Vec2 size, std::string_view tone,
             const std::function<void(const Rect&)>& paint_back) {
  const Response response = ui.allocate(text, size, Sense::Hover);
  // Only painting depends on visibility; the space and the record are kept for a tag that is
  // scrolled out of view.
  if (ui.is_visible(response.rect)) {
    // The background goes first, or it would cover the text.
    paint_back(response.rect);
    if (galley.block && !galley.block->text.empty()) {
      ui.paint_text(response.rect.centre() - galley.size() * 0.5f, *galley.block, galley.colour);
    }
  }
  ui.record(response, label_record(text, tone, ui.enabled()));
  return response;
}

Galley badge_galley(Ui& ui, std::string_view text, Colour text_colour) {
  return text_galley(ui.gui(), text, 10.0f, "mono", 1.0f, text_colour);
}

// Text 30 wide gives a box 42 wide, while the height is fixed.
Vec2 badge_box(const Galley& galley) { return {galley.size().x + 12.0f, kBadgeHeight}; }

}  // namespace

Response pill_label(Ui& ui, std::string_view text, Colour fill, Colour text_colour) {
  const Galley galley = text_galley(ui.gui(), text, 11.0f, "mono-bold", 1.65f, text_colour);
  return tag(ui, text, galley, galley.size() + Vec2{16.0f, 8.0f}, "pill",
             [&](const Rect& rect) { ui.fill_rect(rect, fill); });
}

Response badge(Ui& ui, std::string_view text, Colour text_colour) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  const Galley galley = badge_galley(ui, text, text_colour);
  return tag(ui, text, galley, badge_box(galley), "badge", [&](const Rect& rect) {
    ui.fill_rect(rect, palette.sunken);
    ui.stroke_rect(rect, {1.0f, palette.hairline});
  });
}

// The colour has no effect on the size. Sharing both helpers with badge keeps this equal to what
// badge reserves.
Vec2 badge_size(Ui& ui, std::string_view text) { return badge_box(badge_galley(ui, text, kWhite)); }

}  // namespace tolvane::ui
