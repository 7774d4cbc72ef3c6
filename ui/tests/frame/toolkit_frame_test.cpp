// The toolkit layer in headless frames: panels, stacking, right-to-left rows, shortcuts, the
// theme preference and ImGui's own style.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "headless_frame.h"
#include "imgui_internal.h"
#include "ui/settings/settings.h"
#include "ui/text/glyph_cache.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/text_painter.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// Runs the toolkit through whole headless frames and checks what each run leaves behind: recorded
// widget rectangles, ImGui's window list and style, and the repaint deadline. Most tests build a
// draw callback, draw it, change the pointer, a key or the theme, and draw again, because sizes
// and hovering come from the frame before. Repaint requests are checked from both sides: something
// that changed must ask for a frame now, and something that holds still must ask for none. The
// later tests share helpers that draw the requested frames, find the open popup and compare
// rectangles with a tolerance.
TEST(ToolkitFrames, ImGuiKeepsNoIniFile) {
  HeadlessFrame h;
  EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
  EXPECT_EQ(ImGui::GetIO().LogFilename, nullptr);
}

// Panel sizes lag one frame behind their content. The first frame has nothing measured, so the
// header gets height 0 and the footer its `initial` 28; the second uses what the first one
// measured.
TEST(ToolkitFrames, PanelsAreSizedByLastFramesContent) {
  HeadlessFrame h({800, 600});
  Rect header;
  Rect footer;
  Rect nav;
  Rect centre;
  const auto draw = [&](Gui& gui) {
    header = gui.top_panel("header", {}, [](Ui& ui) { text_button(ui, "Install", ButtonKind::Filled, 0); });
    footer = gui.bottom_panel("footer", {.initial = 28}, [](Ui& ui) { mono_label(ui, "READY", kWhite); });
    nav = gui.side_panel("kesmark-navigation", PanelSide::Left,
                         {.initial = 230, .min = 180, .max = 360, .resizable = true},
                         [](Ui& ui) { mono_label(ui, "ALL APPS", kWhite); });
    centre = gui.central_panel("library", [](Ui& ui) { mono_label(ui, "LIBRARY", kWhite); });
  };
  h.frame_gui(draw);
  EXPECT_EQ(header.height(), 0.0f) << "nothing measured yet";
  EXPECT_EQ(footer.height(), 28.0f);
  EXPECT_TRUE(h.gui().repaint().deadline().has_value()) << "the measured size shows in the next frame, at once";
  h.frame_gui(draw);
  const float margin = h.gui().style().spacing.window_margin;
  // A button is 34 points high, so the header is that plus the window margin above and below,
  // across the full 800 points.
  EXPECT_EQ(header, (Rect{0, 0, 800, 34 + 2 * margin}));
  const float caption = h.record("READY").rect.height();
  EXPECT_NEAR(footer.height(), caption + 2 * margin, 1e-3f);
  EXPECT_EQ(footer.bottom, 600.0f);
  // The side panel takes its strip from what the header and footer left, and the central panel
  // takes the remainder. That is why `draw` calls the central panel last.
  EXPECT_EQ(nav, (Rect{0, header.bottom, 230, footer.top}));
  EXPECT_EQ(centre, (Rect{230, header.bottom, 800, footer.top}));
  EXPECT_EQ(h.record("Install").rect.min(), (Vec2{margin, margin}));
  EXPECT_EQ(h.record("LIBRARY").rect.left, 230 + margin);
  // Sizes that hold still ask for no more frames.
  h.frame_gui(draw);
  EXPECT_FALSE(h.gui().repaint().deadline().has_value());

  // The navigation pane's inner edge drags between its limits.
  h.move_pointer({nav.right - 1, 300});
  // One frame with the pointer on the edge and the button still up, so that the press in the next
  // frame finds the edge already hovered.
  h.frame_gui(draw);
  h.set_primary(true);
  h.frame_gui(draw);
  h.move_pointer({nav.right + 40, 300});
  h.frame_gui(draw);
  h.frame_gui(draw);
  // The pointer went from 229 to 270. The tolerance of 1 accepts both a width that follows the
  // pointer (270) and one that keeps the distance to the grabbed edge (271).
  EXPECT_NEAR(nav.width(), 270.0f, 1.0f);
  // `draw` has rewritten `nav` by now, so this lies about 770 points across, far beyond the `max`
  // of 360 that the width has to stop at.
  h.move_pointer({nav.right + 500, 300});
  h.frame_gui(draw);
  h.frame_gui(draw);
  h.set_primary(false);
  h.frame_gui(draw);
  EXPECT_EQ(nav.width(), 360.0f);
}

TEST(ToolkitFrames, StackingOrderHoldsWhateverIsClicked) {
  HeadlessFrame h({800, 600});
  int behind = 0;
  int front = 0;
  const auto draw = [&](Gui& gui) {
    gui.central_panel("library", [&](Ui& ui) {
      if (text_button(ui, "Behind", ButtonKind::Filled, 400).clicked) ++behind;
    });
    // The dialog is submitted before the toast, yet its order is Foreground and the toast's is
    // Middle. The final list therefore shows whether the order decides or the sequence of the
    // calls.
    gui.area("dialog", {0, 0, 300, 200}, Order::Foreground, [&](Ui& ui) {
      if (text_button(ui, "Front", ButtonKind::Filled, 200).clicked) ++front;
    });
    gui.area("toast", {500, 500, 700, 560}, Order::Middle, [](Ui& ui) { mono_label(ui, "TOAST", kWhite); });
  };
  h.frame_gui(draw);
  // Clicking the panel away from the dialog would raise it in plain ImGui.
  const Rect toast = h.record("TOAST").rect;
  h.click({400, 300, 402, 302}, [&](Ui&) {});
  // The middle layer gets a click of its own, since a click that raised the toast would put it
  // above the dialog.
  h.move_pointer(toast.centre());
  h.set_primary(true);
  h.frame_gui(draw);
  h.set_primary(false);
  h.frame_gui(draw);
  // Over both buttons, only the one in front answers.
  const Rect overlap = h.record("Front").rect;
  // Guards the premise of the test: if the buttons did not overlap, `behind` would stay 0 whatever
  // the stacking did.
  ASSERT_TRUE(overlap.intersects(h.record("Behind").rect));
  h.move_pointer(overlap.centre());
  h.frame_gui(draw);
  h.set_primary(true);
  h.frame_gui(draw);
  h.set_primary(false);
  h.frame_gui(draw);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 0);
  // ImGui keeps this internal list in display order from back to front, so the last name is the
  // window painted on top.
  const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
  std::vector<std::string> order;
  for (ImGuiWindow* w : windows) {
    const std::string name = w->Name;
    // ImGui holds windows of its own in the same list, so just the three named here are compared.
    if (name == "library" || name == "dialog" || name == "toast") order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"library", "toast", "dialog"}));
}

TEST(ToolkitFrames, AreasPaintTheirShadowOutsideThemselvesAndTheirFillOverIt) {
  HeadlessFrame h({800, 600});
  const Shadow shadow = h.gui().style().visuals.window_shadow;
  const Rect dialog{200, 150, 600, 450};
  h.frame_gui([&](Gui& gui) {
    gui.area(
        "dialog", dialog, Order::Foreground, [](Ui&) {}, std::nullopt, shadow);
  });
  // Computes the same layers the area is expected to paint, so that the outermost one can be
  // looked up by its exact rectangle.
  const auto layers = shadow_layers(dialog, shadow);
  ASSERT_FALSE(layers.empty());
  EXPECT_TRUE(h.fill_colour(layers.front().rect).has_value()) << "the outermost layer, beyond the area";
  EXPECT_EQ(h.fill_colour(dialog), imgui_colour(kDarkPalette.background));
}

// The first child of a right-to-left row takes the right edge and the following ones go leftwards,
// so the calls keep the same sequence in both directions.
TEST(ToolkitFrames, RightToLeftRowsStartAtTheRightEdgeCentredOnTheInteractionHeight) {
  HeadlessFrame h({800, 600});
  Rect row;
  float available = 0;
  const auto draw = [&](bool rtl) {
    h.frame([&](Ui& ui) {
      available = ui.available_width();
      row = ui.row(rtl, [](Ui& r) {
        text_button(r, "OK", ButtonKind::Filled, 90);
        text_button(r, "Cancel", ButtonKind::Outlined, 90);
        mono_label(r, "HINT", kWhite);
      });
      mono_label(ui, "BELOW", kWhite);
    });
  };
  draw(true);
  const float margin = h.gui().style().spacing.window_margin;
  // The content starts one margin in from the left, so adding the available width gives its right
  // edge.
  const float right = margin + available;
  const Rect ok = h.record("OK").rect;
  const Rect cancel = h.record("Cancel").rect;
  const Rect hint = h.record("HINT").rect;
  EXPECT_EQ(ok.right, right) << "the main action at the right edge";
  EXPECT_EQ(cancel.right, ok.left - 8);
  EXPECT_EQ(hint.right, cancel.left - 8);
  EXPECT_NEAR(hint.centre().y, ok.centre().y, 0.01f) << "centred on the 34-point row";
  EXPECT_EQ(row.right, right);
  // The 6 is the vertical item spacing and the 8 between the buttons the horizontal one, the
  // values the theme test reads from ImGui's style.
  EXPECT_EQ(h.record("BELOW").rect.top, ok.bottom + 6) << "the flow continues under the row";
  draw(false);
  EXPECT_EQ(h.record("OK").rect.left, margin);
  // Left to right, Cancel starts after OK's 90 points and the gap of 8, hence 98 from the margin.
  EXPECT_EQ(h.record("Cancel").rect.left, margin + 98);
}

TEST(ToolkitFrames, ColumnsAlignToTheirEnd) {
  HeadlessFrame h({800, 600});
  h.frame([](Ui& ui) {
    ui.column(true, [](Ui& c) {
      mono_label(c, "SHORT", kWhite);
      mono_label(c, "A LONGER LINE", kWhite);
    });
  });
  // The labels differ in width, so equal right edges show the alignment, and the longer one must
  // then begin further left.
  EXPECT_EQ(h.record("SHORT").rect.right, h.record("A LONGER LINE").rect.right);
  EXPECT_LT(h.record("A LONGER LINE").rect.left, h.record("SHORT").rect.left);
}

TEST(ToolkitFrames, AFrameWhoseGlyphsFoundNoRoomIsDrawnAgainAtOnce) {
  HeadlessFrame h;
  // Laid out before the frames merely to get a face and a glyph number that the loop below can ask
  // the cache for.
  const auto block = h.engine().layout("W", bidi::FontId{16.0f, "proportional"});
  h.frame([](Ui&) {});
  EXPECT_FALSE(h.gui().repaint().deadline()) << "a still frame asks for nothing";
  h.frame([&](Ui&) {
    GlyphCache& cache = h.engine().glyphs();
    // Each size needs an image of its own, so the atlas runs out of room within this frame. The
    // limit of 4000 ends the loop should it never overflow.
    for (float size = 40.0f; size < 4000.0f && !cache.overflowed(); size += 1.0f) {
      cache.find(*block->faces[0], block->glyphs[0].glyph, size);
    }
  });
  ASSERT_TRUE(h.gui().repaint().deadline());
  // A deadline equal to the current time means the next frame is due without any wait for input.
  EXPECT_EQ(*h.gui().repaint().deadline(), h.now());
}

TEST(ToolkitFrames, ShortcutsAreConsumedOncePerFrame) {
  HeadlessFrame h;
  std::vector<bool> seen;
  // Each frame appends three answers: Escape, Escape again, and Ctrl+F. The second Escape has to
  // be false even when the first was true, because the first call used the key up.
  const auto draw = [&](Ui& ui) {
    seen.push_back(ui.gui().consume_shortcut({}, Key::Escape));
    seen.push_back(ui.gui().consume_shortcut({}, Key::Escape));
    seen.push_back(ui.gui().consume_shortcut({.ctrl = true}, Key::F));
  };
  h.frame(draw);
  // `KeyMap` turns ImGui's key name into the index the platform reports, which is what `tap_key`
  // takes.
  h.tap_key(ImGui::GetIO().KeyMap[ImGuiKey_Escape]);
  h.frame(draw);
  h.tap_key('F', true);
  h.frame(draw);
  h.frame(draw);
  // Four frames of three answers: nothing pressed, Escape seen by the first call alone, Ctrl+F
  // seen by the third, and nothing again, so a tap does not carry over into the next frame.
  EXPECT_EQ(seen,
            (std::vector<bool>{false, false, false, true, false, false, false, false, true, false, false, false}));
}

TEST(ToolkitFrames, ThemePreferenceFollowsTheSystemWithoutAnotherInstall) {
  HeadlessFrame h({800, 600}, ThemePreference::System);
  // Reads the colour from ImGui's live style, so a theme change counts once a frame has applied
  // it; the test never installs the style itself.
  const auto text = [] { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]); };
  h.gui().set_system_theme(true);
  h.frame([](Ui&) {});
  EXPECT_EQ(text(), imgui_colour(opaque(0xf2f1ee)));
  h.gui().set_system_theme(false);
  h.frame([](Ui&) {});
  EXPECT_EQ(text(), imgui_colour(opaque(0x101014)));
  // With no system theme known, the System preference has to use the fallback, which is set to
  // light here.
  h.gui().set_system_theme(std::nullopt);
  h.gui().set_fallback_dark(false);
  h.frame([](Ui&) {});
  EXPECT_EQ(text(), imgui_colour(opaque(0x101014))) << "the fallback theme";
  const ImGuiStyle& style = ImGui::GetStyle();
  EXPECT_EQ(style.WindowRounding, 0.0f);
  EXPECT_EQ(style.PopupRounding, 0.0f);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ButtonHovered]), imgui_colour(kLightPalette.sunken));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TableRowBgAlt]), imgui_colour(kLightPalette.sunken));
  EXPECT_EQ(style.ItemSpacing.x, 8.0f);
  EXPECT_EQ(style.ItemSpacing.y, 6.0f);
}

TEST(ToolkitFrames, TheSettingsThemeChoiceSetsThePreference) {
  HeadlessFrame h;
  for (const auto& [choice, preference] :
       {std::pair{ThemeChoice::System, ThemePreference::System}, std::pair{ThemeChoice::Dark, ThemePreference::Dark},
        std::pair{ThemeChoice::Light, ThemePreference::Light}}) {
    // Goes through the settings enum and reads back the toolkit's own one, so a choice mapped to
    // the wrong preference shows up.
    install_visuals(h.gui(), choice);
    EXPECT_EQ(h.gui().theme_preference(), preference);
  }
}

TEST(ToolkitFrames, HoverTextsShowAsTooltipsOnlyWhileHovered) {
  HeadlessFrame h;
  const auto draw = [](Ui& ui) { glyph_button(ui, GlyphKind::Cross, "Close (Esc)"); };
  const auto tooltip_shown = [] {
    // ImGui keeps windows in this list after they stop being drawn, so the tooltip flag alone
    // would also match an old tooltip. `Active` limits it to the current frame.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if ((w->Flags & ImGuiWindowFlags_Tooltip) != 0 && w->Active) return true;
    }
    return false;
  };
  h.frame(draw);
  EXPECT_FALSE(tooltip_shown());
  h.move_pointer(h.record("Close (Esc)").rect.centre());
  // Two frames: the first sees the pointer arrive over the button, and the tooltip may take until
  // the second to show.
  h.frame(draw);
  h.frame(draw);
  EXPECT_TRUE(tooltip_shown());
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

// Draws the frames the toolkit asks for at once, as the window does, at most `limit` of them.
int settle(HeadlessFrame& h, const std::function<void(Gui&)>& draw, int limit = 12) {
  int frames = 0;
  // The limit keeps an interface that asks for frames without end from hanging the test. A result
  // equal to `limit` means the loop ran out, perhaps with a request still open.
  for (; frames < limit; ++frames) {
    const std::optional<double> due = h.gui().repaint().deadline();
    // A deadline in the future is a timed repaint and not part of settling, so it ends the loop as
    // surely as none at all.
    if (!due || *due > h.now()) break;
    h.frame_gui(draw);
  }
  return frames;
}

// The popup on screen this frame (shown, not hidden while it measures itself).
std::optional<Rect> shown_popup() {
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    // ImGui gives modals the popup flag as well, so they are excluded by their own. The first
    // match is returned, which is enough while a test has one menu open.
    if ((w->Flags & ImGuiWindowFlags_Popup) != 0 && (w->Flags & ImGuiWindowFlags_Modal) == 0 && w->Active &&
        !w->Hidden) {
      return Rect::from_min_size({w->Pos.x, w->Pos.y}, {w->Size.x, w->Size.y});
    }
  }
  return std::nullopt;
}

// Lets `inner` stick out by up to half a point on each side, so that rounding to pixels does not
// fail a test: against a right edge of 100, 100.4 passes and 100.6 does not.
bool inside(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left - 0.5f && inner.right <= outer.right + 0.5f && inner.top >= outer.top - 0.5f &&
         inner.bottom <= outer.bottom + 0.5f;
}

// The labels serve both as the menu's content and as the keys by which the tests look up the
// recorded rectangles.
constexpr const char* kMenuItems[] = {"Refresh catalog", "Open downloads folder", "Quit"};

// A menu title at `title` (a rectangle in the central panel) and its three items.
std::function<void(Gui&)> menu_at(const Rect& title, bool rtl) {
  // `title` and `rtl` are captured by value because the returned function outlives this call. The
  // nested callbacks capture by reference and so must run before the frame function returns.
  return [title, rtl](Gui& gui) {
    gui.central_panel("test", [&](Ui& ui) {
      ui.row_at(title, rtl, [&](Ui& row) {
        const Response opener = text_button(row, "File", ButtonKind::Outlined, title.width());
        row.popup_menu("menu", opener, false, rtl, [&](Ui& popup) {
          popup.column(rtl, [&](Ui& column) {
            // A width of 0 leaves each item as wide as its label needs, so the popup cannot know
            // its own width before it has measured them.
            for (const char* item : kMenuItems) text_button(column, item, ButtonKind::Outlined, 0.0f);
          });
        });
      });
    });
  };
}

TEST(ToolkitFrames, AClickedMenuReachesTheScreenWholeInBothDirectionsWithoutMoreInput) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    HeadlessFrame h({800, 600});
    // The two titles mirror each other in the 800-point window: 20 to 100 from the left becomes
    // 700 to 780.
    const Rect title = rtl ? Rect{700, 20, 780, 48} : Rect{20, 20, 100, 48};
    const auto draw = menu_at(title, rtl);
    h.frame_gui(draw);
    settle(h, draw);
    h.click_at(title.centre(), [&] { h.frame_gui(draw); });
    // No input follows the click. If the toolkit did not ask for the frames in which the popup
    // measures itself and then appears, the menu would still be hidden here.
    settle(h, draw);
    const std::optional<Rect> popup = shown_popup();
    ASSERT_TRUE(popup) << "the menu never showed";
    const Rect opener = h.record("File").rect;
    for (const char* item : kMenuItems) {
      EXPECT_TRUE(inside(*popup, h.record(item).rect)) << item << " lies outside the menu";
    }
    EXPECT_GT(popup->width(), h.record("Open downloads folder").rect.width());
    if (rtl) {
      EXPECT_NEAR(popup->right, opener.right, 0.5f) << "flush with the title's end edge";
    } else {
      EXPECT_NEAR(popup->left, opener.left, 0.5f);
    }
    EXPECT_NEAR(popup->top, opener.bottom, 0.5f);
    // Settled: a frame without input asks for none.
    h.frame_gui(draw);
    EXPECT_FALSE(h.gui().repaint().deadline()) << "an idle menu keeps the window drawing";
  }
}

TEST(ToolkitFrames, MenusNearTheWindowsEdgesOpenInsideIt) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    HeadlessFrame h({800, 600});
    // Bottom-right corner left to right, bottom-left right to left: the start edge has no room.
    const Rect title = rtl ? Rect{4, 560, 44, 590} : Rect{756, 560, 796, 590};
    const auto draw = menu_at(title, rtl);
    h.frame_gui(draw);
    h.click_at(title.centre(), [&] { h.frame_gui(draw); });
    settle(h, draw);
    const std::optional<Rect> popup = shown_popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(inside(h.gui().screen_rect(), *popup))
        << popup->left << "," << popup->top << " " << popup->right << "," << popup->bottom;
    EXPECT_NEAR(popup->bottom, h.record("File").rect.top, 0.5f) << "flipped above its title";
  }
}

TEST(ToolkitFrames, ATransitionAsksForTheFrameThatSettlesItAndIdleAsksForNone) {
  HeadlessFrame h({800, 600});
  bool switch_theme = false;
  const auto draw = [&](Gui& gui) {
    // `exchange` clears the flag as it reads it, so the theme changes in exactly one frame, and in
    // the middle of it, after the frame has begun.
    if (std::exchange(switch_theme, false)) gui.set_theme_preference(ThemePreference::Light);
    gui.central_panel("test", [](Ui& ui) { text_button(ui, "Install", ButtonKind::Filled, 0.0f); });
  };
  // The window's first frames, where ImGui gives the panel the keyboard.
  for (int i = 0; i < 3; ++i) h.frame_gui(draw);
  settle(h, draw);
  const Rect install = h.record("Install").rect;
  // True when a frame is due now. A timed repaint further ahead does not count.
  const auto due_now = [&] { return h.gui().repaint().deadline() && *h.gui().repaint().deadline() <= h.now(); };
  h.frame_gui(draw);
  EXPECT_FALSE(h.gui().repaint().deadline()) << "idle";
  h.move_pointer(install.centre());
  h.frame_gui(draw);
  EXPECT_TRUE(due_now()) << "hovering is decided from the frame before";
  // Each step settles before the next input, so that a request left over from one cannot satisfy
  // the check of the next.
  settle(h, draw);
  h.set_primary(true);
  h.frame_gui(draw);
  EXPECT_TRUE(due_now()) << "a press";
  settle(h, draw);
  h.set_primary(false);
  h.frame_gui(draw);
  EXPECT_TRUE(due_now()) << "a release";
  settle(h, draw);
  EXPECT_FALSE(h.gui().repaint().deadline());
  switch_theme = true;
  h.frame_gui(draw);
  EXPECT_TRUE(due_now()) << "a theme changed during the frame drew ImGui's own widgets in the old one";
  settle(h, draw);
  h.frame_gui(draw);
  EXPECT_FALSE(h.gui().repaint().deadline());
}

// Right-to-left content hangs from the right edge, so a panel narrower than its longest line would
// let that line stick out on the left.
TEST(ToolkitFrames, AModalWithRightToLeftContentFitsItWhole) {
  HeadlessFrame h({800, 600});
  const auto draw = [](Gui& gui) {
    gui.central_panel("test", [](Ui&) {});
    gui.modal("dialog", ModalStyle{}, [](Ui& ui) {
      ui.column(true, [](Ui& column) {
        text_button(column, "A long line of right-to-left text", ButtonKind::Outlined, 0.0f);
        text_button(column, "Close", ButtonKind::Outlined, 0.0f);
      });
    });
  };
  h.frame_gui(draw);
  settle(h, draw);
  // Looks the window up under the name given to `modal`, so the two strings have to stay the same.
  ImGuiWindow* panel = ImGui::FindWindowByName("dialog");
  ASSERT_NE(panel, nullptr);
  const Rect rect = Rect::from_min_size({panel->Pos.x, panel->Pos.y}, {panel->Size.x, panel->Size.y});
  EXPECT_TRUE(inside(rect, h.record("A long line of right-to-left text").rect));
  EXPECT_TRUE(inside(rect, h.record("Close").rect));
}

}  // namespace
}  // namespace tolvane::ui
