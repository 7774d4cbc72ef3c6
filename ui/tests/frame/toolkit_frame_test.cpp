// The toolkit layer in headless frames: panels, stacking, right-to-left rows, shortcuts, the
// theme preference and ImGui's own style.

#include <gtest/gtest.h>

#include "headless_frame.h"
#include "imgui_internal.h"
#include "ui/settings/settings.h"
#include "ui/glyph_cache.h"
#include "ui/text_painter.h"
#include "ui/toolkit/shadow.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

TEST(ToolkitFrames, ImGuiKeepsNoIniFile) {
  HeadlessFrame h;
  EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
  EXPECT_EQ(ImGui::GetIO().LogFilename, nullptr);
}

TEST(ToolkitFrames, PanelsAreSizedByLastFramesContent) {
  HeadlessFrame h({800, 600});
  Rect header;
  Rect footer;
  Rect nav;
  Rect centre;
  const auto draw = [&](Gui& gui) {
    header = gui.top_panel("header", {}, [](Ui& ui) { text_button(ui, "Install", ButtonKind::Filled, 0); });
    footer = gui.bottom_panel("footer", {.initial = 28}, [](Ui& ui) { mono_label(ui, "READY", kWhite); });
    nav = gui.side_panel("kesmark-navigation", PanelSide::Left, {.initial = 230, .min = 180, .max = 360, .resizable = true},
                         [](Ui& ui) { mono_label(ui, "ALL APPS", kWhite); });
    centre = gui.central_panel("library", [](Ui& ui) { mono_label(ui, "LIBRARY", kWhite); });
  };
  h.frame_gui(draw);
  EXPECT_EQ(header.height(), 0.0f) << "nothing measured yet";
  EXPECT_EQ(footer.height(), 28.0f);
  EXPECT_TRUE(h.gui().repaint().deadline().has_value()) << "the measured size shows in the next frame, at once";
  h.frame_gui(draw);
  const float margin = h.gui().style().spacing.window_margin;
  EXPECT_EQ(header, (Rect{0, 0, 800, 34 + 2 * margin}));
  const float caption = h.record("READY").rect.height();
  EXPECT_NEAR(footer.height(), caption + 2 * margin, 1e-3f);
  EXPECT_EQ(footer.bottom, 600.0f);
  EXPECT_EQ(nav, (Rect{0, header.bottom, 230, footer.top}));
  EXPECT_EQ(centre, (Rect{230, header.bottom, 800, footer.top}));
  EXPECT_EQ(h.record("Install").rect.min(), (Vec2{margin, margin}));
  EXPECT_EQ(h.record("LIBRARY").rect.left, 230 + margin);
  // Sizes that hold still ask for no more frames.
  h.frame_gui(draw);
  EXPECT_FALSE(h.gui().repaint().deadline().has_value());

  // The navigation pane's inner edge drags between its limits.
  h.move_pointer({nav.right - 1, 300});
  h.frame_gui(draw);
  h.set_primary(true);
  h.frame_gui(draw);
  h.move_pointer({nav.right + 40, 300});
  h.frame_gui(draw);
  h.frame_gui(draw);
  EXPECT_NEAR(nav.width(), 270.0f, 1.0f);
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
    gui.area("dialog", {0, 0, 300, 200}, Order::Foreground, [&](Ui& ui) {
      if (text_button(ui, "Front", ButtonKind::Filled, 200).clicked) ++front;
    });
    gui.area("toast", {500, 500, 700, 560}, Order::Middle, [](Ui& ui) { mono_label(ui, "TOAST", kWhite); });
  };
  h.frame_gui(draw);
  // Clicking the panel away from the dialog would raise it in plain ImGui.
  const Rect toast = h.record("TOAST").rect;
  h.click({400, 300, 402, 302}, [&](Ui&) {});
  h.move_pointer(toast.centre());
  h.set_primary(true);
  h.frame_gui(draw);
  h.set_primary(false);
  h.frame_gui(draw);
  // Over both buttons, only the one in front answers.
  const Rect overlap = h.record("Front").rect;
  ASSERT_TRUE(overlap.intersects(h.record("Behind").rect));
  h.move_pointer(overlap.centre());
  h.frame_gui(draw);
  h.set_primary(true);
  h.frame_gui(draw);
  h.set_primary(false);
  h.frame_gui(draw);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 0);
  const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
  std::vector<std::string> order;
  for (ImGuiWindow* w : windows) {
    const std::string name = w->Name;
    if (name == "library" || name == "dialog" || name == "toast") order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"library", "toast", "dialog"}));
}

TEST(ToolkitFrames, AreasPaintTheirShadowOutsideThemselvesAndTheirFillOverIt) {
  HeadlessFrame h({800, 600});
  const Shadow shadow = h.gui().style().visuals.window_shadow;
  const Rect dialog{200, 150, 600, 450};
  h.frame_gui([&](Gui& gui) { gui.area("dialog", dialog, Order::Foreground, [](Ui&) {}, std::nullopt, shadow); });
  const auto layers = shadow_layers(dialog, shadow);
  ASSERT_FALSE(layers.empty());
  EXPECT_TRUE(h.fill_colour(layers.front().rect).has_value()) << "the outermost layer, beyond the area";
  EXPECT_EQ(h.fill_colour(dialog), imgui_colour(kDarkPalette.background));
}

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
  const float right = margin + available;
  const Rect ok = h.record("OK").rect;
  const Rect cancel = h.record("Cancel").rect;
  const Rect hint = h.record("HINT").rect;
  EXPECT_EQ(ok.right, right) << "the main action at the right edge";
  EXPECT_EQ(cancel.right, ok.left - 8);
  EXPECT_EQ(hint.right, cancel.left - 8);
  EXPECT_NEAR(hint.centre().y, ok.centre().y, 0.01f) << "centred on the 34-point row";
  EXPECT_EQ(row.right, right);
  EXPECT_EQ(h.record("BELOW").rect.top, ok.bottom + 6) << "the flow continues under the row";
  draw(false);
  EXPECT_EQ(h.record("OK").rect.left, margin);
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
  EXPECT_EQ(h.record("SHORT").rect.right, h.record("A LONGER LINE").rect.right);
  EXPECT_LT(h.record("A LONGER LINE").rect.left, h.record("SHORT").rect.left);
}

TEST(ToolkitFrames, AFrameWhoseGlyphsFoundNoRoomIsDrawnAgainAtOnce) {
  HeadlessFrame h;
  const auto block = h.engine().layout("W", bidi::FontId{16.0f, "proportional"});
  h.frame([](Ui&) {});
  EXPECT_FALSE(h.gui().repaint().deadline()) << "a still frame asks for nothing";
  h.frame([&](Ui&) {
    GlyphCache& cache = h.engine().glyphs();
    for (float size = 40.0f; size < 4000.0f && !cache.overflowed(); size += 1.0f) {
      cache.find(*block->faces[0], block->glyphs[0].glyph, size);
    }
  });
  ASSERT_TRUE(h.gui().repaint().deadline());
  EXPECT_EQ(*h.gui().repaint().deadline(), h.now());
}

TEST(ToolkitFrames, ShortcutsAreConsumedOncePerFrame) {
  HeadlessFrame h;
  std::vector<bool> seen;
  const auto draw = [&](Ui& ui) {
    seen.push_back(ui.gui().consume_shortcut({}, Key::Escape));
    seen.push_back(ui.gui().consume_shortcut({}, Key::Escape));
    seen.push_back(ui.gui().consume_shortcut({.ctrl = true}, Key::F));
  };
  h.frame(draw);
  h.tap_key(ImGui::GetIO().KeyMap[ImGuiKey_Escape]);
  h.frame(draw);
  h.tap_key('F', true);
  h.frame(draw);
  h.frame(draw);
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, false, false, false, false, true, false, false, false}));
}

TEST(ToolkitFrames, ThemePreferenceFollowsTheSystemWithoutAnotherInstall) {
  HeadlessFrame h({800, 600}, ThemePreference::System);
  const auto text = [] { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]); };
  h.gui().set_system_theme(true);
  h.frame([](Ui&) {});
  EXPECT_EQ(text(), imgui_colour(opaque(0xf2f1ee)));
  h.gui().set_system_theme(false);
  h.frame([](Ui&) {});
  EXPECT_EQ(text(), imgui_colour(opaque(0x101014)));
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
  for (const auto& [choice, preference] : {std::pair{ThemeChoice::System, ThemePreference::System},
                                          std::pair{ThemeChoice::Dark, ThemePreference::Dark},
                                          std::pair{ThemeChoice::Light, ThemePreference::Light}}) {
    install_visuals(h.gui(), choice);
    EXPECT_EQ(h.gui().theme_preference(), preference);
  }
}

TEST(ToolkitFrames, HoverTextsShowAsTooltipsOnlyWhileHovered) {
  HeadlessFrame h;
  const auto draw = [](Ui& ui) { glyph_button(ui, GlyphKind::Cross, "Close (Esc)"); };
  const auto tooltip_shown = [] {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if ((w->Flags & ImGuiWindowFlags_Tooltip) != 0 && w->Active) return true;
    }
    return false;
  };
  h.frame(draw);
  EXPECT_FALSE(tooltip_shown());
  h.move_pointer(h.record("Close (Esc)").rect.centre());
  h.frame(draw);
  h.frame(draw);
  EXPECT_TRUE(tooltip_shown());
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

}  // namespace
}  // namespace tolvane::ui
