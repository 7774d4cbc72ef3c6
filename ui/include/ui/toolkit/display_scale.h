#pragma once
// The window's display scale: how many of the window system's screen units and how many of the
// framebuffer's pixels make one of the layout's points, and the arithmetic that keeps thin lines
// on whole pixels when a point is not a whole number of them. Pure.

#include <optional>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

struct DisplayScale {
  // Screen units (what window sizes, window positions and the pointer are given in) per point.
  float units_per_point = 1.0f;
  // Framebuffer pixels per point: what text, pictures and lines are drawn at.
  float pixels_per_point = 1.0f;
  friend bool operator==(const DisplayScale&, const DisplayScale&) = default;
};

// The scale from the window's content scale (the monitor's DPI on Windows, Xft.dpi on X11) and
// its framebuffer scale (framebuffer pixels per screen unit). Where the window system scales the
// window itself (a framebuffer scale above 1), that scale already holds the content scale, and a
// point takes only what the content scale asks beyond it. Factors below 1 (or none at all) count
// as 1: the layout never shrinks below its size in points.
DisplayScale display_scale(float content_scale, float framebuffer_scale);

// A length in points as whole screen units (or pixels) at `per_point`, at least 1.
int scaled_units(float points, float per_point);

// `rect` with its edges moved to the nearest pixel boundaries at `pixels_per_point`; what it gives
// is again in points.
Rect snap_to_pixels(const Rect& rect, float pixels_per_point);

// A line `width` points thick as whole pixels, back in points: the pixels it covers, rounded down
// (so a one-point line stays one pixel at 1.25, 1.5 and 1.75), at least one.
float snapped_line_width(float width, float pixels_per_point);

// The band of pixels that a horizontal or vertical line of `width` points from `from` to `to`
// covers once snapped: whole pixels across (as snapped_line_width), centred as near the line as the grid
// allows, and its ends on pixel boundaries. None for a slanted line, and none at one pixel per
// point, where the layout's own half-point placement already lands lines on pixels.
std::optional<Rect> snapped_line_band(Vec2 from, Vec2 to, float width, float pixels_per_point);

}  // namespace tolvane::ui
