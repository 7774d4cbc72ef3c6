#pragma once
// The rules of the picture carousel's painted pieces: the placeholder shown while a picture loads
// or after it failed, and the square previous and next arrows. The drawing lives in carousel.h.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/toolkit/geometry.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

inline constexpr float kCarouselArrowSize = 36.0f;
inline constexpr float kPlaceholderTextSize = 13.5f;

// "Loading pictures…", or the failure message whenever a failure text is given (even empty);
// translated.
std::string placeholder_message(const std::optional<std::string>& failure);

struct PlaceholderLook {
  Colour fill;
  Colour text;
};
// Page style (details body): sunken and text_faint; backdrop style (lightbox): white at alpha 14
// and white at alpha 190.
PlaceholderLook placeholder_look(const Palette& palette, bool backdrop);

// The message wraps at the rectangle's width less 32, at least 1.
float placeholder_wrap_width(const Rect& rect);

// The top-left of a laid-out text of `text_size` centred in `rect`.
Vec2 centred_text_origin(const Rect& rect, Vec2 text_size);

struct ArrowLook {
  Colour fill;
  Colour chevron;
  Colour outline;  // 1 pt, inside the rectangle
};
// Hovered: inverse with an on_inverse chevron; else the background at 92 % with text_strong.
ArrowLook carousel_arrow_look(const Palette& palette, bool hovered);

inline constexpr float kChevronStroke = 1.75f;
// The open line of the chevron around the rectangle's centre: pointing left for previous.
std::array<Vec2, 3> chevron_points(const Rect& rect, bool previous);

}  // namespace tolvane::ui
