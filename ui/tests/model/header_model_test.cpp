// The header's logo cell and the fit rules of the launcher tag and the family name.

#include <gtest/gtest.h>

#include "ui/views/header/header_model.h"

namespace tolvane::ui {
namespace {

TEST(HeaderModel, LogoWidthFollowsTheIconScale) {
  EXPECT_EQ(header_logo_width(std::nullopt), 14.0f);
  EXPECT_EQ(header_logo_cell(header_logo_width(std::nullopt)), (Vec2{54.0f, 48.0f}));
  EXPECT_EQ(header_logo_width(2.0f), 28.0f);
  EXPECT_EQ(header_logo_cell(header_logo_width(2.0f)), (Vec2{68.0f, 48.0f}));
}

TEST(HeaderModel, TagAndFamilyNameDropOutAtTheirOwnWidths) {
  // A 40 pt tag label needs 40 + 16 + 17 = 73; a 60 pt name needs 72.
  struct Case {
    float available;
    bool tag;
    bool name;
  };
  for (const Case& c : {Case{200, true, true}, Case{73, true, true}, Case{72.9f, false, true}, Case{72, false, true},
                        Case{71.9f, false, false}, Case{0, false, false}}) {
    EXPECT_EQ(launcher_tag_fits(c.available, 40.0f), c.tag) << c.available;
    EXPECT_EQ(family_name_fits(c.available, 60.0f), c.name) << c.available;
  }
  EXPECT_EQ(launcher_tag_width(40.0f), 56.0f);
}

TEST(HeaderModel, FrameModes) {
  EXPECT_EQ(window_frame_mode(true), WindowFrameMode::OwnControls);
  EXPECT_EQ(window_frame_mode(false), WindowFrameMode::Platform);
  EXPECT_FALSE(is_drag_area(WindowFrameMode::Platform));
  EXPECT_TRUE(is_drag_area(WindowFrameMode::OwnControls));
  EXPECT_TRUE(is_drag_area(WindowFrameMode::LeadingControls));
}

}  // namespace
}  // namespace tolvane::ui
