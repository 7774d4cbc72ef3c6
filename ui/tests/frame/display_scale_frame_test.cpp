// The toolkit at display scales other than 1 in headless frames: hairlines and borders land on
// whole pixels between whole scales, and a change of scale makes the glyphs and SVG pictures anew.

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "headless_frame.h"
#include "painted_glyphs.h"
#include "ui/text/glyph_cache.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

constexpr Colour kInk = opaque(0xff00ff);

// The vertices of the last frame drawn in `colour`, in points.
std::vector<ImVec2> vertices_of(Colour colour) {
  std::vector<ImVec2> found;
  const ImU32 want = IM_COL32(red(colour), green(colour), blue(colour), alpha(colour));
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      if (v.col == want) found.push_back(v.pos);
    }
  }
  return found;
}

TEST(DisplayScaleFrames, HairlinesAndBordersLieOnWholePixels) {
  for (const float ppp : {1.25f, 1.5f, 1.75f}) {
    SCOPED_TRACE(ppp);
    HeadlessFrame h({800, 600});
    h.gui().set_display_scale(ppp);
    h.frame([&](Ui& ui) {
      ui.line({10.0f, 40.5f}, {300.0f, 40.5f}, {1.0f, kInk});
      ui.line({120.5f, 60.0f}, {120.5f, 200.0f}, {1.0f, kInk});
      ui.stroke_rect({20.3f, 70.1f, 276.6f, 338.9f}, {1.0f, kInk});
    });
    const std::vector<ImVec2> vertices = vertices_of(kInk);
    ASSERT_FALSE(vertices.empty());
    float smallest = 1e9f;
    float largest = 0.0f;
    for (const ImVec2& v : vertices) {
      EXPECT_NEAR(v.x * ppp, std::round(v.x * ppp), 1e-3f) << v.x;
      EXPECT_NEAR(v.y * ppp, std::round(v.y * ppp), 1e-3f) << v.y;
      smallest = std::min(smallest, v.y);
      largest = std::max(largest, v.y);
    }
    // No fringe spreads beyond the pixel rows of the hairline and the border.
    EXPECT_NEAR(smallest * ppp, std::round(40.5f * ppp - 0.5f), 1e-3f);
    EXPECT_NEAR(largest * ppp, std::round(338.9f * ppp), 1e-3f);
  }
}

TEST(DisplayScaleFrames, AChangeOfScaleMakesGlyphsAndPicturesAnew) {
  HeadlessFrame h({800, 600});
  const std::string_view svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
      "fill='#fff'/></svg>";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  int drawn_at = 0;
  Rect label;
  const auto draw = [&](Ui& ui) {
    label = mono_label(ui, "Hamburgefonstiv", kWhite).rect;
    const int pixels = static_cast<int>(std::lround(20 * ui.gui().pixels_per_point()));
    drawn_at = ui.gui().images().get("bytes://square.svg", bytes, pixels, pixels).width;
  };
  // The picture is decoded on the cache's worker and drawn from the frame after.
  h.frame(draw);
  h.gui().images().settle();
  h.frame(draw);
  const std::vector<testing::PaintedImage> at_one = testing::painted_images_in(label);
  ASSERT_FALSE(at_one.empty());
  EXPECT_EQ(drawn_at, 20);
  const std::uint64_t generation = h.engine().glyphs().generation();

  h.gui().set_display_scale(1.5f);
  h.frame(draw);
  h.gui().images().settle();
  h.frame(draw);
  EXPECT_EQ(h.engine().pixels_per_point(), 1.5f);
  EXPECT_NE(h.engine().glyphs().generation(), generation) << "the old scale's glyphs were kept";
  EXPECT_EQ(drawn_at, 30);
  EXPECT_EQ(h.gui().images().size(), 1u) << "the picture at the old scale's size was kept";
  // The text keeps its size in points, its glyph images drawn from 1.5 times the pixels.
  const std::vector<testing::PaintedImage> at_one_half = testing::painted_images_in(label);
  ASSERT_EQ(at_one_half.size(), at_one.size());
  const float atlas = static_cast<float>(h.engine().glyphs().atlas().height());
  for (std::size_t i = 0; i < at_one.size(); ++i) {
    EXPECT_NEAR(at_one_half[i].rect.height(), at_one[i].rect.height(), 1.0f);
    const float pixels = (at_one_half[i].uv_max.y - at_one_half[i].uv_min.y) * atlas;
    EXPECT_NEAR(pixels, at_one_half[i].rect.height() * 1.5f, 0.5f) << "glyph " << i << " is stretched";
  }
}

}  // namespace
}  // namespace tolvane::ui
