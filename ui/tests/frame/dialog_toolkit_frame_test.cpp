// The toolkit pieces the dialogs stand on: the modal panel over its backdrop and the scroll area
// that stops growing at its limit.

#include <gtest/gtest.h>

#include "headless_frame.h"
#include "ui/toolkit/text_painter.h"
#include "ui/widgets/buttons.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

TEST(DialogToolkitFrames, AModalPanelIsCentredAroundItsContentAndItsMargin) {
  HeadlessFrame h({800.0f, 600.0f});
  ModalStyle style;
  style.backdrop = premultiplied(0x000000, 100);
  style.margin = 24.0f;
  ModalResponse response;
  Rect content;
  // The callback writes into locals captured by reference, so the checks below read the values of
  // the last frame drawn.
  const auto draw = [&](Gui& gui) {
    response = gui.modal("modal", style, [&](Ui& ui) {
      content = ui.allocate("content", {200.0f, 100.0f}, Sense::Hover).rect;
    });
  };
  h.frame_gui(draw);
  // The second argument is the longest wait. A new panel brings it down to 0, while a settled one,
  // checked after three more frames, leaves the full 60.
  EXPECT_EQ(h.gui().repaint().wait_seconds(h.now(), 60.0), 0.0) << "the frame that shows the new panel comes at once";
  for (int i = 0; i < 3; ++i) h.frame_gui(draw);
  EXPECT_EQ(h.gui().repaint().wait_seconds(h.now(), 60.0), 60.0) << "a settled panel asks for nothing";
  // The content of 200 by 100 gains 24 on each side: 248 by 148. Centred in 800 by 600, the panel
  // starts at 400 - 124 = 276 and 300 - 74 = 226, and the content 24 further in, at 300 and 250.
  EXPECT_EQ(response.panel.size(), (Vec2{248.0f, 148.0f}));
  EXPECT_EQ(response.panel.centre(), (Vec2{400.0f, 300.0f}));
  EXPECT_EQ(content.min(), (Vec2{276.0f + 24.0f, 226.0f + 24.0f})) << "inside the margin";
  EXPECT_TRUE(response.top_most);
  EXPECT_FALSE(response.backdrop_clicked);
  EXPECT_EQ(h.fill_colour(h.gui().screen_rect()), imgui_colour(style.backdrop)) << "the backdrop covers the window";
}

TEST(DialogToolkitFrames, AScrollAreaIsAsHighAsItsContentUpToItsLimit) {
  HeadlessFrame h({400.0f, 600.0f});
  // The callback holds this by reference, so the test can let the content grow between frames
  // under the same widget ids.
  float content = 50.0f;
  Rect area;
  const auto draw = [&](Ui& ui) {
    ui.column(
        false,
        [&](Ui& column) {
          area = column.scroll_area("scroll", ScrollOptions::fitting(120.0f), [&](Ui& inner) {
            inner.allocate("inside", {100.0f, content}, Sense::Hover);
          });
          text_button(column, "After", ButtonKind::Filled, 0.0f);
        },
        300.0f);
  };
  // The second frame lets the layout catch up with a content height measured in the first.
  for (int i = 0; i < 2; ++i) h.frame(draw);
  // 50 is below the limit of 120, so the area takes the content's height. Its width is the
  // column's 300, not the content's 100.
  EXPECT_EQ(area.height(), 50.0f);
  EXPECT_EQ(area.width(), 300.0f);
  EXPECT_EQ(h.record("After").rect.top, area.bottom + h.gui().style().spacing.item_spacing.y);
  // Now the content is past the limit, so the area stops at 120. The button must follow the
  // visible area and not the 500 points inside it.
  content = 500.0f;
  for (int i = 0; i < 2; ++i) h.frame(draw);
  EXPECT_EQ(area.height(), 120.0f) << "the rest scrolls";
  EXPECT_EQ(h.record("After").rect.top, area.bottom + h.gui().style().spacing.item_spacing.y);
}

TEST(DialogToolkitFrames, AFillingScrollAreaTakesTheHeightLeftBelowTheCursor) {
  HeadlessFrame h({400.0f, 600.0f});
  Rect area;
  Rect top;
  const auto draw = [&](Ui& ui) {
    top = ui.allocate("top", {100.0f, 100.0f}, Sense::Hover).rect;
    area = ui.scroll_area("rest", ScrollOptions::filling(false), [&](Ui& inner) {
      // At 2000 points the content is taller than the window, so an area sized by its content
      // would miss the expected bottom edge.
      inner.allocate("inside", {100.0f, 2000.0f}, Sense::Hover);
    });
  };
  for (int i = 0; i < 2; ++i) h.frame(draw);
  const float margin = h.gui().style().spacing.window_margin;
  EXPECT_NEAR(area.top, top.bottom + h.gui().style().spacing.item_spacing.y, 1.0f);
  EXPECT_NEAR(area.bottom, 600.0f - margin, 1.0f) << "down to the panel's margin, whatever the content";
  // The width too comes from the panel, one margin off each side, and not from the content's 100.
  EXPECT_EQ(area.width(), 400.0f - 2 * margin);
}

}  // namespace
}  // namespace tolvane::ui
