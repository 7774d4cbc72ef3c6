#pragma once
// Points and rectangles in the window's points (y grows downwards), shared by the toolkit layer and
// the pure view models.

#include <algorithm>

namespace tolvane::ui {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float f) { return {a.x * f, a.y * f}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Rect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  static Rect from_min_size(Vec2 min, Vec2 size) { return {min.x, min.y, min.x + size.x, min.y + size.y}; }
  // A rectangle of `size` whose centre is `centre`.
  static Rect from_centre_size(Vec2 centre, Vec2 size) {
    return {centre.x - size.x / 2, centre.y - size.y / 2, centre.x + size.x / 2, centre.y + size.y / 2};
  }

  float width() const { return right - left; }
  float height() const { return bottom - top; }
  Vec2 min() const { return {left, top}; }
  Vec2 max() const { return {right, bottom}; }
  Vec2 size() const { return {width(), height()}; }
  Vec2 centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Half-open: the right and bottom edges are outside.
  bool contains(Vec2 p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool intersects(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  // Grown by `d` on every side (shrunk for a negative `d`).
  Rect expand(float d) const { return {left - d, top - d, right + d, bottom + d}; }
  Rect translate(Vec2 d) const { return {left + d.x, top + d.y, right + d.x, bottom + d.y}; }
  // The part shared with `o`; empty (zero size at this rectangle's corner) when none is.
  Rect intersection(const Rect& o) const {
    const Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.right > r.left && r.bottom > r.top ? r : Rect{left, top, left, top};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tolvane::ui
