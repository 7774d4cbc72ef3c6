// The toolkit's store of kept text handles: turns handed out in order per area, the same handle
// at the same turn of the next frame, handles that stay put while more are handed out, and areas
// and turns let go once they are no longer drawn.

#include "ui/toolkit/text_handles.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::ui {
namespace {

const bidi::FontId kFont{14.0f, "proportional"};

TEST(TextHandles, EachAreaGetsItsTurnsBackInTheNextFrame) {
  TextEngine engine;
  TextHandles handles;
  const int grid = 0;
  const int pane = 0;
  std::vector<const TextHandle*> first;
  handles.begin_frame();
  for (int i = 0; i < 40; ++i) {
    // Interleaved areas keep sequences of their own.
    TextHandle& handle = handles.next(i % 2 == 0 ? static_cast<const void*>(&grid) : &pane);
    handle.update(engine, "Label " + std::to_string(i), false, kFont, 200.0f);
    first.push_back(&handle);
  }
  // Handing out more moved none of those already handed out.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(first[i]->layout()->lines.size(), 1u) << i;
  EXPECT_EQ(handles.areas(), 2u);
  EXPECT_EQ(handles.handles(), 40u);
  const std::uint64_t layouts = handles.layouts();
  EXPECT_EQ(layouts, 40u);

  handles.begin_frame();
  for (int i = 0; i < 40; ++i) {
    TextHandle& handle = handles.next(i % 2 == 0 ? static_cast<const void*>(&grid) : &pane);
    EXPECT_EQ(&handle, first[i]) << i;
    handle.update(engine, "Label " + std::to_string(i), false, kFont, 200.0f);
  }
  EXPECT_EQ(handles.layouts(), layouts);
}

TEST(TextHandles, TurnsAndAreasNoLongerDrawnAreLetGo) {
  TextEngine engine;
  TextHandles handles;
  const int page = 0;
  const int menu = 0;
  handles.begin_frame();
  for (int i = 0; i < 10; ++i) handles.next(&page).update(engine, "Row", false, kFont, 100.0f);
  handles.next(&menu).update_block(engine, "Entry", kFont, 0.0f);
  // The page draws three labels from now on; the menu closes.
  handles.begin_frame();
  for (int i = 0; i < 3; ++i) handles.next(&page);
  handles.begin_frame();
  EXPECT_EQ(handles.handles(), 3u + 1u);
  EXPECT_EQ(handles.areas(), 2u);
  for (int frame = 0; frame < 400; ++frame) {
    for (int i = 0; i < 3; ++i) handles.next(&page);
    handles.begin_frame();
  }
  EXPECT_EQ(handles.areas(), 1u);
  EXPECT_EQ(handles.handles(), 3u);
}

}  // namespace
}  // namespace tolvane::ui
