// The window controls, the drag surface, the social links and the menu entries in headless frames.

#include <gtest/gtest.h>

#include "headless_frame.h"
#include "model/brand_profile.h"
#include "testsupport/profile_state.h"
#include "ui/views/menu_entries/menu_entries_view.h"
#include "ui/views/window_controls/window_controls_view.h"
#include "ui/widgets/social_links.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// Draws the window header, the social links and the menu entries in headless frames and checks the
// viewport commands, opened addresses and rectangles that result. The header is built in layers:
// the drag area first, the control buttons over it, and a panel without margins around both. A
// small wrapper repeats that header for every frame a test needs. Taking the viewport's commands
// also empties the queue, so each comparison covers what happened since the one before.
void header_content(Ui& ui) {
  window_drag_area(ui);
  ui.row(
      true, [](Ui& row) { window_controls_row(row, 48.0f); }, 48.0f);
}

// A header panel without margins across the whole window.
void header(Gui& gui) {
  PanelOptions options;
  // As high as the 48-point windows the tests open, so the header fills the window and its edges
  // are the window's edges.
  options.fixed = 48.0f;
  options.margin = Vec2{0.0f, 0.0f};
  gui.top_panel("header", options, header_content);
}

// The HeadlessFrame helpers with the whole frame in `header`.
struct Header {
  // Held by reference, so the HeadlessFrame has to outlive this wrapper.
  HeadlessFrame& h;
  void frame() { h.frame_gui(header); }
  void click(const Rect& rect) {
    h.click_at(rect.centre(), [&] { frame(); });
  }
};

TEST(WindowControlsFrames, TheTopBandAndCloseRightBandBelongToTheResizeZones) {
  HeadlessFrame h({800, 48});
  Header f{h};
  f.frame();
  const Rect close = h.record("window-control-3").rect;
  EXPECT_EQ(close.right, 795.0f) << "5 pt short of the right edge";
  EXPECT_EQ(close.top, 5.0f);
  // Level with the button across the window but 3 points above its top at 5. The second position,
  // 797, is level in height and 2 points beyond its right edge at 795.
  h.move_pointer({790, 2});
  f.frame();
  EXPECT_FALSE(h.record("window-control-3").hovered);
  h.move_pointer({797, 20});
  f.frame();
  EXPECT_FALSE(h.record("window-control-3").hovered);
  f.click(close);
  EXPECT_EQ(h.gui().viewport().take(), (std::vector<ViewportCommand>{{ViewportCommand::Kind::Close}}));
}

TEST(WindowControlsFrames, MaximiseTogglesWithTheWindowsStateAndTheRowEndsAtTheRightEdge) {
  HeadlessFrame h({800, 48});
  Header f{h};
  f.frame();
  const Rect maximise = h.record("window-control-1").rect;
  const Rect minimise = h.record("window-control-0").rect;
  EXPECT_LT(minimise.right, maximise.left) << "right to left: Close, Maximize, Minimize from the right";
  f.click(maximise);
  EXPECT_EQ(h.gui().viewport().take(), (std::vector<ViewportCommand>{{ViewportCommand::Kind::Maximise}}));
  // The command is merely queued, so the test plays the window's part and sets the state that the
  // header reads in its next frame.
  h.gui().viewport().state.maximised = true;
  f.frame();
  // Maximise and restore are separate controls with ids 1 and 2, and one replaces the other.
  EXPECT_EQ(h.log().find("window-control-1"), nullptr);
  const Rect restore = h.record("window-control-2").rect;
  f.click(restore);
  EXPECT_EQ(h.gui().viewport().take(), (std::vector<ViewportCommand>{{ViewportCommand::Kind::Restore}}));
  // The rectangle from the first frame still holds, because swapping maximise for restore does not
  // move the button beside it.
  f.click(minimise);
  EXPECT_EQ(h.gui().viewport().take(), (std::vector<ViewportCommand>{{ViewportCommand::Kind::Iconify}}));
}

// A screen reader lists the controls in the order Tab visits them, though they are drawn from the
// window's edge inwards.
TEST(WindowControlsFrames, TheTreeListsTheControlsInTabOrder) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    HeadlessFrame h({800, 48});
    Header f{h};
    h.gui().set_reading_rtl(rtl);
    f.frame();
    std::vector<std::string> listed;
    for (const WidgetRecord& r : h.log().records()) {
      if (r.id.starts_with("window-control-")) listed.push_back(r.id);
    }
    std::vector<std::string> visited;
    // Stops once as many controls were visited as are listed; the limit of 8 presses ends the loop
    // if the focus never reaches them.
    for (int press = 0; press < 8 && visited.size() < listed.size(); ++press) {
      h.tap_key(258);
      f.frame();
      f.frame();  // the key up, so that the next press is a press of its own
      const WidgetRecord* focused = h.log().focused();
      // The focus may be elsewhere or still on the same control after a press, so other widgets
      // and immediate repeats are left out.
      if (focused != nullptr && focused->id.starts_with("window-control-") &&
          (visited.empty() || visited.back() != focused->id)) {
        visited.push_back(focused->id);
      }
    }
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ(visited, listed);
    const std::vector<std::string> reading =
        rtl ? std::vector<std::string>{"window-control-3", "window-control-1", "window-control-0"}
            : std::vector<std::string>{"window-control-0", "window-control-1", "window-control-3"};
    EXPECT_EQ(listed, reading);
  }
}

TEST(WindowControlsFrames, TheEmptyHeaderDragsAndMaximisesOnADoubleClick) {
  HeadlessFrame h({800, 48});
  Header f{h};
  h.move_pointer({300, 20});
  f.frame();
  // Two presses and releases without moving the pointer. Each change gets its own frame, as ImGui
  // needs to see the button go down and up to count a double click.
  h.set_primary(true);
  f.frame();
  h.set_primary(false);
  f.frame();
  h.set_primary(true);
  f.frame();
  h.set_primary(false);
  f.frame();
  EXPECT_EQ(h.gui().viewport().take(), (std::vector<ViewportCommand>{{ViewportCommand::Kind::Maximise}}));
  // A drag from the empty surface moves the window, once.
  h.set_primary(true);
  f.frame();
  h.move_pointer({340, 25});
  f.frame();
  // A second move with the button still down must not queue another command; the window is already
  // being moved.
  h.move_pointer({360, 25});
  f.frame();
  h.set_primary(false);
  f.frame();
  EXPECT_EQ(h.gui().viewport().take(), (std::vector<ViewportCommand>{{ViewportCommand::Kind::StartMove}}));
  // Not from the band along the top.
  h.move_pointer({300, 2});
  f.frame();
  h.set_primary(true);
  f.frame();
  // The pointer leaves the top band while the button is held, but the press began at y = 2, and
  // where it began decides.
  h.move_pointer({340, 30});
  f.frame();
  h.set_primary(false);
  f.frame();
  EXPECT_TRUE(h.gui().viewport().take().empty());
}

TEST(SocialLinksFrames, OneButtonPerKnownServiceThatOpensItsAddress) {
  // The profile is state shared by the whole process, so it is reset before the test and again at
  // its end.
  testsupport::reset_profile_state();
  model::BrandProfile profile = model::builtin_profile();
  profile.social_accounts = {{"YouTube", "https://video.example/kesmark"}, {"Fediverse", "https://toot.example/"}};
  ASSERT_TRUE(model::set_base_profile(profile));
  HeadlessFrame h;
  const auto draw = [](Ui& ui) { ui.row(false, [](Ui& row) { social_links(row, *model::active_profile(), 16.0f); }); };
  h.frame(draw);
  const WidgetRecord youtube = h.record("YouTube");
  // The icon size of 16 gains 4 points on each side.
  EXPECT_EQ(youtube.rect.size(), (Vec2{24, 24}));
  // An account whose service has no icon of its own gets no button, and the other one is still
  // drawn.
  EXPECT_EQ(h.log().find("Fediverse"), nullptr);
  h.click(youtube.rect, draw);
  EXPECT_EQ(h.opened_urls, (std::vector<std::string>{"https://video.example/kesmark"}));
  testsupport::reset_profile_state();
}

TEST(MenuEntriesFrames, TextButtonWidthAndMenuItemClicks) {
  HeadlessFrame h;
  float empty = 0;
  float wide = 0;
  bool chosen = false;
  const auto draw = [&](Ui& ui) {
    empty = text_button_width(ui, "", 0.0f);
    wide = text_button_width(ui, "", 120.0f);
    if (menu_item(ui, "Check for Updates")) chosen = true;
  };
  h.frame(draw);
  // An empty label leaves just the button's padding, 32 points in all; the third argument is a
  // minimum, so 120 wins over 32.
  EXPECT_EQ(empty, 32.0f);
  EXPECT_EQ(wide, 120.0f);
  h.click(h.record("Check for Updates").rect, draw);
  EXPECT_TRUE(chosen);
}

}  // namespace
}  // namespace tolvane::ui
