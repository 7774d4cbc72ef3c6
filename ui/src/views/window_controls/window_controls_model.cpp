/*
 * Works out how the window's own control buttons look, in what order they stand and where they
 * take the pointer, without drawing or sending anything. The functions keep no state: they map a
 * control kind, a rectangle or the maximised flag to a value for the view to use. The buttons and
 * the drag area give up the same resize band, so that the window's edge stays free for resizing.
 */
#include "ui/views/window_controls/window_controls_model.h"

namespace tolvane::ui {

namespace {

constexpr Colour kCloseHover = opaque(0xc42b1c);
constexpr float kGlyphHalf = 5.0f;

}  // namespace

std::string_view window_control_hover_text(WindowControlKind kind) {
  switch (kind) {
    case WindowControlKind::Minimize:
      return "Minimize";
    case WindowControlKind::Maximize:
      return "Maximize";
    case WindowControlKind::Restore:
      return "Restore";
    case WindowControlKind::Close:
      return "Close";
  }
  return "";
}

// Each kind gives up the band at the top; Close also gives it up on the right, being the one at
// the window's edge.
Rect window_control_hit_rect(WindowControlKind kind, const Rect& space, const Rect& clip) {
  Rect hit = space;
  hit.top += kResizeBand;
  if (kind == WindowControlKind::Close) hit.right -= kResizeBand;
  return hit.intersection(clip);
}

WindowControlGlyph window_control_glyph(WindowControlKind kind, Vec2 c) {
  const float h = kGlyphHalf;
  WindowControlGlyph glyph;
  switch (kind) {
    case WindowControlKind::Minimize:
      glyph.lines.push_back({c + Vec2{-h, 0}, c + Vec2{h, 0}});
      break;
    case WindowControlKind::Maximize:
      glyph.squares.push_back({c.x - h, c.y - h, c.x + h, c.y + h});
      break;
    case WindowControlKind::Restore:
      // Two overlapping squares: the front one is whole, and of the back one, 2 further right and
      // up, just the top and right sides are drawn, since the front covers the rest.
      glyph.squares.push_back({c.x - h, c.y - 3, c.x + 3, c.y + h});
      glyph.lines.push_back({c + Vec2{-3, -h}, c + Vec2{h, -h}});
      glyph.lines.push_back({c + Vec2{h, -h}, c + Vec2{h, 3}});
      break;
    case WindowControlKind::Close:
      glyph.lines.push_back({c + Vec2{-h, -h}, c + Vec2{h, h}});
      glyph.lines.push_back({c + Vec2{-h, h}, c + Vec2{h, -h}});
      break;
  }
  return glyph;
}

WindowControlLook window_control_look(const Palette& palette, WindowControlKind kind, bool hovered) {
  if (!hovered) return {std::nullopt, palette.text_muted};
  if (kind == WindowControlKind::Close) return {kCloseHover, opaque(0xffffff)};
  return {palette.hairline, palette.dark ? opaque(0xffffff) : opaque(0x000000)};
}

// Close comes first because the row is filled from the window's edge inwards.
std::vector<WindowControlKind> window_controls_order(bool maximised) {
  return {WindowControlKind::Close, maximised ? WindowControlKind::Restore : WindowControlKind::Maximize,
          WindowControlKind::Minimize};
}

Rect window_drag_rect(const Rect& area, const Rect& clip) {
  return Rect{area.left + kResizeBand, area.top + kResizeBand, area.right - kResizeBand, area.bottom}.intersection(
      clip);
}

}  // namespace tolvane::ui
