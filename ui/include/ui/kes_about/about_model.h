#pragma once
// The about dialog's rules: its sizes and the emblem's geometry and clock (star lattice, outline
// walk, smoothstep fill, sweep); its state is in ui/app/about_state.h. Pure.

#include <array>
#include <cstddef>
#include <vector>

#include "ui/app/about_state.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

// The body's fixed width: the content width less 80, within 0..580.
float about_body_width(float content_width);
// The body's least height: the content height less 80, at least 0.
float about_body_min_height(float content_height);
// The licences scroll area: the content height less 260, at least 100.
float licences_scroll_height(float content_height);

inline constexpr float kEmblemHeight = 150.0f;

// The community block's row of social icons: 16 pt icons in 24 pt squares, 4 pt apart.
inline constexpr float kCommunityIconSize = 16.0f;
inline constexpr float kSocialRowHeight = 34.0f;
inline constexpr float kSocialRowSpacing = 4.0f;
// The row's width for `links` social links: 24 per link and 4 between two.
float social_row_width(std::size_t links);

float smoothstep(float x);

// The emblem's animation values at `seconds` after opening (negative or not finite: 0).
struct EmblemClock {
  float fade = 1.0f;                         // of the stars, baseline and sweep
  float turn = 0.0f;                         // of the star lattice, radians
  float sweep = 0.5f;                        // phase of the sweep, 0..1
  std::array<float, 4> outline{1, 1, 1, 1};  // how much of each piece's outline is drawn
  std::array<float, 4> fill{1, 1, 1, 1};     // how strongly each piece is filled
};
// With reduced motion: the final state, the lattice unturned and the sweep's head at the centre.
EmblemClock emblem_clock(double seconds, bool reduced_motion);

// How strongly the theme draws each part of the emblem.
struct EmblemFades {
  float stars;    // of the weak text colour
  float fill;     // of the piece colours
  float outline;  // of the piece colours
  float sweep;    // of the sweep colour
};
EmblemFades emblem_fades(bool dark);

struct EmblemPiece {
  Vec2 centre;  // in design units of a 512 x 512 square
  Colour colour;
  float turn;  // radians
};
extern const std::array<EmblemPiece, 4> kEmblemPieces;
inline constexpr Colour kSweepColour = opaque(0x4f46e5);

// `v` turned by `angle` (y points down).
Vec2 rotate(Vec2 v, float angle);

// The centres of the star lattice over `canvas`, turned by `turn` around its centre.
std::vector<Vec2> star_centres(const Rect& canvas, float turn);
// The 16 points of one eight-pointed star, its first tip up when `turn` is 0.
std::vector<Vec2> star_points(Vec2 centre, float turn);
// The 45 points of piece `index`'s rounded square on a canvas centred on `canvas_centre`.
std::vector<Vec2> piece_outline(std::size_t index, Vec2 canvas_centre);
// The start of an open path that covers `progress` (0..1) of its length.
std::vector<Vec2> outline_walk(const std::vector<Vec2>& points, float progress);

// One streak of the sweep: from `x` to `x` + 3 on the baseline, at `fade` of the sweep colour.
struct SweepSegment {
  float x;
  float fade;
};
std::vector<SweepSegment> sweep_segments(const Rect& canvas, float phase, float fade, float theme_fade);

}  // namespace tolvane::ui
