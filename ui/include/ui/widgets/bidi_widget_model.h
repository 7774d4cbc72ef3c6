#pragma once
// The rules of the bidi label and button: their colours per tone and style, their sizes and how
// they report themselves. The drawing lives in bidi_widgets.h.

#include <cstdint>
#include <optional>
#include <string_view>

#include "bidi/bidi_layout.h"
#include "ui/toolkit/geometry.h"
#include "ui/widgets/theme.h"

namespace tolvane::ui {

using bidi::BidiAlign;

enum class BidiTone : std::uint8_t { Normal = 0, Strong = 1, Weak = 2 };
enum class BidiButtonStyle : std::uint8_t { Quiet = 0, Selected = 1, Standard = 2, Accent = 3, QuietAlt = 4 };

// "normal", "strong", "weak"; "quiet", "selected", "standard", "accent", "quiet-alt": the tones the
// widget log records.
std::string_view bidi_tone_name(BidiTone tone);
std::string_view bidi_button_style_name(BidiButtonStyle style);

inline constexpr float kMinLabelWrapWidth = 10.0f;

// Normal: the text colour; Strong: the active foreground; Weak: the weak text colour.
Colour tone_colour(const Visuals& visuals, BidiTone tone);

// The available width, but at least MIN_LABEL_WRAP_WIDTH.
float label_wrap_width(float available_width);
// Centred labels take the whole wrap width; the others are as wide as their text, up to it.
Vec2 bidi_label_size(Vec2 layout_size, float wrap_width, BidiAlign align);

// Text plus padding on both sides, at least the minimums and the interaction height.
Vec2 bidi_button_size(Vec2 layout_size, const Spacing& spacing, float min_width, float min_height);

struct BidiButtonLook {
  std::optional<Colour> fill;
  std::optional<Stroke> outline;
  Colour text = kTransparentColour;
  float corner_radius = 0.0f;
  float expansion = 0.0f;
};

// `hovered`: the pointer is over the button; `pressed`: it is held down on it.
BidiButtonLook bidi_button_look(const Visuals& visuals, BidiButtonStyle style, InteractionState state, bool hovered,
                                bool pressed);

// Standard and Accent report as buttons; the others as selectable items, selected for Selected.
bool reports_as_button(BidiButtonStyle style);

}  // namespace tolvane::ui
