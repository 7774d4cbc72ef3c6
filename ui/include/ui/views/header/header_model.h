#pragma once
// The header strip's rules: how it meets the platform's window frame, the logo's size, and which
// parts of the launcher tag fit the width left beside the header buttons.

#include <cstdint>
#include <optional>

#include "ui/app/frame_geometry.h"  // kHeaderHeight
#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

// How the header relates to the platform window frame.
enum class WindowFrameMode : std::uint8_t {
  Platform = 0,         // the platform draws the frame: no drag area, no window controls
  OwnControls = 1,      // the header is a drag area and ends with the launcher's window controls
  LeadingControls = 2,  // the platform's controls sit at the leading edge: drag area, 72 pt inset
};

// The mode for the platform hook that tells whether the launcher draws its own window frame.
WindowFrameMode window_frame_mode(bool draws_own_frame);
// Drag area and controls are the launcher's except under the platform's own frame.
inline bool is_drag_area(WindowFrameMode mode) { return mode != WindowFrameMode::Platform; }

inline constexpr float kLeadingControlsInset = 72.0f;
inline constexpr float kLogoHeight = 14.0f;
inline constexpr float kHeaderGap = 6.0f;

// 14 x the profile icon's width factor, or 14 for the built-in logo.
float header_logo_width(std::optional<float> icon_scale);
// The hover cell the logo is centred in: 40 wider than the logo, as high as the header.
Vec2 header_logo_cell(float logo_width);

// The tag pill (with its separator and 16 pt before it) needs its label width + 16 + 17.
bool launcher_tag_fits(float available, float label_width);
// The family name needs its width + 12.
bool family_name_fits(float available, float name_width);
// The pill around the tag label: 16 wider than the label.
inline float launcher_tag_width(float label_width) { return label_width + 16.0f; }

}  // namespace tolvane::ui
