/*
 * Works out where the parts of the window frame go: the sliding drawer and the scrim strips, the
 * lightbox with its buttons, the toast corner and the bands that resize the window. Each function
 * computes from its arguments and constants alone and keeps no state between calls. The two arrow
 * functions take the lightbox box, so that one is computed first, and a pointer position becomes a
 * zone before the zone becomes window edges.
 */
#include "ui/app/frame_geometry.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ui {

namespace {

constexpr float kDrawerMinWidth = 440.0f;
constexpr float kDrawerMaxWidth = 680.0f;
constexpr float kLightboxMaxWidth = 1400.0f;
constexpr float kLightboxSideRoom = 112.0f;
constexpr float kLightboxEndRoom = 96.0f;
constexpr float kLightboxShape = 0.625f;  // height over width: 16 by 10
constexpr float kLightboxGap = 16.0f;
constexpr float kEdgeBand = 5.0f;
constexpr float kCornerBand = 15.0f;

}  // namespace

float navigation_start_width(float stored) { return std::clamp(stored, kNavigationMinWidth, kNavigationMaxWidth); }

// Clamped after rounding, so that the width stays within the limits even if they are not whole
// numbers.
float navigation_stored_width(float panel_width) {
  return std::clamp(std::round(panel_width), kNavigationMinWidth, kNavigationMaxWidth);
}

DrawerGeometry drawer_geometry(const Rect& screen, float t, float from) {
  const float width = screen.width();
  const float top = std::clamp(from, screen.top, screen.bottom);
  // Half the screen, held between 440 and 680, then cut to the screen itself: 1000 gives 500, 600
  // gives 440 and 400 gives 400.
  const float w = std::min(std::clamp(width / 2, kDrawerMinWidth, kDrawerMaxWidth), width);
  // A top below the footer's upper edge gives a height of zero, not a negative one.
  const float h = std::max(screen.bottom - kFooterHeight, top) - top;
  // At t = 0 the drawer lies just past the right edge, at t = 1 it is fully in.
  const float x = screen.right - t * w;
  return {Rect{screen.left, top, screen.left + width, top + h}, Rect{x, top, x + w, top + h}};
}

// The strips left and right of the footer, down to the screen's bottom; a footer as wide as the
// screen leaves none.
std::vector<Rect> scrim_beside_footer(const Rect& screen, const Rect& footer) {
  std::vector<Rect> beside;
  const float top = std::clamp(footer.top, screen.top, screen.bottom);
  if (top >= screen.bottom) return beside;
  if (footer.left > screen.left)
    beside.push_back({screen.left, top, std::min(footer.left, screen.right), screen.bottom});
  if (footer.right < screen.right)
    beside.push_back({std::max(footer.right, screen.left), top, screen.right, screen.bottom});
  return beside;
}

std::uint8_t scrim_alpha(float t, bool dark) {
  const float strength = dark ? 170.0f : 105.0f;
  // Half way gives 85 in the dark theme and 53, rounded from 52.5, in the light one.
  return static_cast<std::uint8_t>(std::lround(std::clamp(t, 0.0f, 1.0f) * strength));
}

Rect lightbox_box(const Rect& screen) {
  const float width = screen.width();
  const float height = screen.height();
  // The tighter direction decides: 1280 by 800 leaves 1056 across and 608 down, and 608 down
  // allows a width of 972.8, so the box is 972.8 by 608.
  const float fit = std::min(width - 2 * kLightboxSideRoom, (height - 2 * kLightboxEndRoom) / kLightboxShape);
  // A screen smaller than the room kept free would give a negative width without the floor of 1.
  const float pw = std::min(kLightboxMaxWidth, std::max(1.0f, fit));
  return Rect::from_centre_size(screen.centre(), {pw, kLightboxShape * pw});
}

Rect lightbox_previous_rect(const Rect& box) {
  const float cy = box.centre().y;
  const float right = box.left - kLightboxGap;
  return {right - kLightboxArrowSize, cy - kLightboxArrowSize / 2, right, cy + kLightboxArrowSize / 2};
}

Rect lightbox_next_rect(const Rect& box) {
  const float cy = box.centre().y;
  const float left = box.right + kLightboxGap;
  return {left, cy - kLightboxArrowSize / 2, left + kLightboxArrowSize, cy + kLightboxArrowSize / 2};
}

Rect lightbox_close_rect(const Rect& screen) {
  const float right = screen.right - kLightboxGap;
  const float top = screen.top + kLightboxGap;
  return {right - kLightboxCloseSize, top, right, top + kLightboxCloseSize};
}

Vec2 toast_anchor(const Rect& screen) { return {screen.right - 20.0f, screen.bottom - 46.0f}; }

ResizeZone resize_zone(const Rect& screen, Vec2 p) {
  if (p.x < screen.left || p.x > screen.right || p.y < screen.top || p.y > screen.bottom) return ResizeZone::None;
  const float dl = p.x - screen.left;
  const float dr = screen.right - p.x;
  const float dt = p.y - screen.top;
  const float db = screen.bottom - p.y;
  // A corner reaches 15 along either edge but only 5 deep: 10 from the left and 3 from the top is
  // a corner, 10 from both is not.
  const auto corner = [](float along, float across) {
    return (along < kCornerBand && across < kEdgeBand) || (along < kEdgeBand && across < kCornerBand);
  };
  // Corners are tried before plain edges, because every corner point also lies in an edge's band.
  if (corner(dl, dt)) return ResizeZone::NorthWest;
  if (corner(dr, dt)) return ResizeZone::NorthEast;
  if (corner(dl, db)) return ResizeZone::SouthWest;
  if (db < kEdgeBand) {
    if (dr < kCornerBand) return ResizeZone::SouthEast;
    // In a window less than 10 high the top and bottom bands overlap, and the top wins.
    return dt < kEdgeBand ? ResizeZone::North : ResizeZone::South;
  }
  if (dr < kEdgeBand) {
    if (db < kCornerBand) return ResizeZone::SouthEast;
    if (dt < kEdgeBand) return ResizeZone::North;
    return dl < kEdgeBand ? ResizeZone::West : ResizeZone::East;
  }
  if (dt < kEdgeBand) return ResizeZone::North;
  if (dl < kEdgeBand) return ResizeZone::West;
  return ResizeZone::None;
}

// The flags stand for left, top, right and bottom, in that order; a corner sets two.
ResizeEdges resize_zone_edges(ResizeZone zone) {
  switch (zone) {
    case ResizeZone::None:
      return {};
    case ResizeZone::North:
      return {false, true, false, false};
    case ResizeZone::South:
      return {false, false, false, true};
    case ResizeZone::East:
      return {false, false, true, false};
    case ResizeZone::West:
      return {true, false, false, false};
    case ResizeZone::NorthWest:
      return {true, true, false, false};
    case ResizeZone::NorthEast:
      return {false, true, true, false};
    case ResizeZone::SouthWest:
      return {true, false, false, true};
    case ResizeZone::SouthEast:
      return {false, false, true, true};
  }
  return {};
}

}  // namespace tolvane::ui
