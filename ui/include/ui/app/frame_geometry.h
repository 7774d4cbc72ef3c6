#pragma once
// Where the window frame puts its own pieces: the fixed panels, the navigation pane's width, the
// details scrim and drawer as they slide, the picture lightbox, the toast column and the resize
// zones along the window's edge. Pure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/geometry.h"
#include "ui/toolkit/viewport.h"

namespace tolvane::ui {

inline constexpr float kHeaderHeight = 48.0f;
inline constexpr float kFooterHeight = 34.0f;
inline constexpr float kNavigationMinWidth = 180.0f;
inline constexpr float kNavigationMaxWidth = 360.0f;
inline constexpr float kDrawerSlideSeconds = 0.22f;
inline constexpr float kLightboxArrowSize = 36.0f;
inline constexpr float kLightboxCloseSize = 34.0f;

// The navigation pane's width as it starts from the stored one.
float navigation_start_width(float stored);
// The width stored after a frame: the pane's width rounded to whole points (halves away from
// zero) and kept within 180..360.
float navigation_stored_width(float panel_width);

struct DrawerGeometry {
  Rect scrim;   // under the header, above the footer, the whole width
  Rect drawer;  // flush with the right edge when open, just beyond it when closed
};

// The scrim and drawer at slide position `t` (0 closed, 1 open) on `screen`, from `top` down
// (below the header, or below the menu bar when there is one, so that it stays in reach). The
// drawer is clamp(W / 2, 440, 680) wide but never wider than the screen.
DrawerGeometry drawer_geometry(const Rect& screen, float t, float top);
inline DrawerGeometry drawer_geometry(const Rect& screen, float t) {
  return drawer_geometry(screen, t, screen.top + kHeaderHeight);
}

// What the scrim also covers below the footer's top: the parts of `screen` beside `footer` when the
// footer is narrower than the window (the navigation pane runs down beside it), left then right.
std::vector<Rect> scrim_beside_footer(const Rect& screen, const Rect& footer);

// The scrim's black alpha out of 255 at slide position `t`.
std::uint8_t scrim_alpha(float t, bool dark);

// The lightbox's picture box: 16 by 10, centred, at most 1400 wide, keeping 112 pt beside and
// 96 pt above and below it where the screen allows.
Rect lightbox_box(const Rect& screen);
// The arrows beside the box and the close button in the screen's top-right corner.
Rect lightbox_previous_rect(const Rect& box);
Rect lightbox_next_rect(const Rect& box);
Rect lightbox_close_rect(const Rect& screen);

// The bottom-right corner the toast column is anchored to: 20 pt in from the window's corner and
// 46 pt up (12 pt above the status bar).
Vec2 toast_anchor(const Rect& screen);

enum class ResizeZone : std::uint8_t { None, North, South, East, West, NorthWest, NorthEast, SouthWest, SouthEast };

// The zone of the window's edge under `pointer`: 5 pt bands along the edges, 15 pt along them
// at the corners.
ResizeZone resize_zone(const Rect& screen, Vec2 pointer);
// The edges a resize from the zone moves.
ResizeEdges resize_zone_edges(ResizeZone zone);

}  // namespace tolvane::ui
