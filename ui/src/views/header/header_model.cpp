/*
 * Works out the header's frame mode, logo sizes and whether its optional texts still fit, as pure
 * arithmetic without drawing.
 */
#include "ui/views/header/header_model.h"

namespace tolvane::ui {

WindowFrameMode window_frame_mode(bool draws_own_frame) {
  return draws_own_frame ? WindowFrameMode::OwnControls : WindowFrameMode::Platform;
}

float header_logo_width(std::optional<float> icon_scale) { return kLogoHeight * icon_scale.value_or(1.0f); }

Vec2 header_logo_cell(float logo_width) { return {40.0f + logo_width, kHeaderHeight}; }

bool launcher_tag_fits(float available, float label_width) {
  // The 17 covers the one-point separator and the 16 points of space that launcher_tag puts before
  // the tag.
  return available >= launcher_tag_width(label_width) + 17.0f;
}

bool family_name_fits(float available, float name_width) { return available >= name_width + 12.0f; }

}  // namespace tolvane::ui
