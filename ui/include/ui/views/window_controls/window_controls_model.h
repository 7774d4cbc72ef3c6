#pragma once
// The window's own minimise, maximise or restore, and close buttons, and the header's drag
// surface: their sizes, the parts of them that leave the edge to the resize zones, their glyphs
// and colours. Pure.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/toolkit/geometry.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

enum class WindowControlKind : std::uint8_t { Minimize = 0, Maximize = 1, Restore = 2, Close = 3 };

inline constexpr float kWindowControlWidth = 46.0f;
// The band along the window's top, left and right edges that belongs to the resize zones.
inline constexpr float kResizeBand = 5.0f;

// "Minimize", "Maximize", "Restore" or "Close": the English hover text.
std::string_view window_control_hover_text(WindowControlKind kind);

// The part of a button's space that takes the pointer: less the top band and, for Close (which
// stands at the window's right edge), the right band; cut to `clip`.
Rect window_control_hit_rect(WindowControlKind kind, const Rect& space, const Rect& clip);

struct GlyphLine {
  Vec2 from;
  Vec2 to;
  friend bool operator==(const GlyphLine&, const GlyphLine&) = default;
};

// A glyph of 1 pt strokes around `centre`: lines, and squares stroked inside their edge.
struct WindowControlGlyph {
  std::vector<GlyphLine> lines;
  std::vector<Rect> squares;
};
WindowControlGlyph window_control_glyph(WindowControlKind kind, Vec2 centre);

struct WindowControlLook {
  std::optional<Colour> background;  // none: nothing is painted behind the glyph
  Colour glyph;
};
WindowControlLook window_control_look(const Palette& palette, WindowControlKind kind, bool hovered);

// The buttons in the order they are added to the row: Close, then Maximize or Restore, then
// Minimize (the separator follows them).
std::vector<WindowControlKind> window_controls_order(bool maximised);

// The drag surface: the area less the resize band on the left, top and right, cut to `clip`.
Rect window_drag_rect(const Rect& area, const Rect& clip);

}  // namespace tolvane::ui
