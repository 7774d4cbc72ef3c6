// Every button kind in headless frames: clicked through the rectangles of the widget log, with the
// response, the log record and the painted colours checked.

#include <gtest/gtest.h>

#include <string>

#include "headless_frame.h"
#include "testsupport/log_capture.h"
#include "ui/toolkit/text_painter.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// Drives the button widgets through headless frames. A test draws its buttons in a lambda, reads a
// button's rectangle from the log of that frame, moves the pointer or clicks there while the same
// lambda is drawn again, and then checks counters, records and painted fill. The pointer stays
// where the last step left it, so it has to be moved away before a colour at rest is checked. A
// change made between frames shows after the next one.
ImU32 painted(Colour colour) { return imgui_colour(colour); }

TEST(ButtonFrames, EveryTextButtonKindClicksOnceAndLogsItself) {
  HeadlessFrame h;
  for (const ButtonKind kind : {ButtonKind::Filled, ButtonKind::Outlined, ButtonKind::Danger}) {
    SCOPED_TRACE(std::string(button_kind_name(kind)));
    // Starts anew for each kind and counts over the frames of that round, so 1 means the click was
    // reported in a single frame.
    int clicks = 0;
    const auto draw = [&](Ui& ui) {
      if (text_button(ui, "Install", kind, 90.0f).clicked) ++clicks;
    };
    h.frame(draw);
    const WidgetRecord button = h.record("Install");
    EXPECT_EQ(button.role, WidgetRole::Button);
    EXPECT_EQ(button.label, "Install");
    EXPECT_TRUE(button.enabled);
    EXPECT_EQ(button.tone, button_kind_name(kind));
    EXPECT_EQ(button.rect.height(), 34.0f);
    EXPECT_EQ(button.rect.width(), 90.0f) << "the minimum is wider than label + 32";
    h.click(button.rect, draw);
    EXPECT_EQ(clicks, 1);
    // The next kind is drawn under the same id, so the pointer leaves first and a frame passes
    // before the next round.
    h.move_pointer({-100, -100});
    h.frame(draw);
  }
}

TEST(ButtonFrames, TextButtonColoursFollowHoverAndTheme) {
  HeadlessFrame h;
  const Palette& dark = kDarkPalette;
  const auto draw = [&](Ui& ui) {
    // With a minimum of 0 the label sets the width, plus 32 points of padding; hence the check for
    // more than 32.
    text_button(ui, "Open", ButtonKind::Outlined, 0.0f);
    text_button(ui, "Install", ButtonKind::Filled, 0.0f);
  };
  h.frame(draw);
  const Rect outlined = h.record("Open").rect;
  const Rect filled = h.record("Install").rect;
  EXPECT_GT(outlined.width(), 32.0f);
  EXPECT_EQ(h.fill_colour(outlined), painted(dark.background));
  EXPECT_EQ(h.fill_colour(filled), painted(dark.inverse));
  // A hovered Outlined button looks like a Filled one at rest.
  h.move_pointer(outlined.centre());
  h.frame(draw);
  h.frame(draw);
  EXPECT_TRUE(h.record("Open").hovered);
  EXPECT_EQ(h.fill_colour(outlined), painted(dark.inverse));
  h.move_pointer(filled.centre());
  h.frame(draw);
  // Unlike the Outlined button, which switches from background to inverse, a Filled one keeps its
  // colour under the pointer and scales it to 0.8.
  EXPECT_EQ(h.fill_colour(filled), painted(scale_colour(dark.inverse, 0.8f)));
  // The theme switches between frames; widgets follow on the next one.
  h.gui().set_theme_preference(ThemePreference::Light);
  // Off the button first: while hovered it would be painted at 0.8 and not match the plain light
  // colour.
  h.move_pointer({-100, -100});
  h.frame(draw);
  EXPECT_EQ(h.fill_colour(filled), painted(kLightPalette.inverse));
}

TEST(ButtonFrames, DisabledButtonsIgnoreThePointerAndDrawAtHalfStrength) {
  HeadlessFrame h;
  int clicks = 0;
  const auto draw = [&](Ui& ui) {
    ui.enable_scope(false, [&](Ui& inner) {
      if (text_button(inner, "Install", ButtonKind::Filled, 0.0f).clicked) ++clicks;
      if (bidi_button(inner, "Remove", false, BidiButtonStyle::Standard, 0.0f, 28.0f).clicked) ++clicks;
    });
  };
  h.frame(draw);
  for (const char* id : {"Install", "Remove"}) {
    const WidgetRecord record = h.record(id);
    EXPECT_FALSE(record.enabled) << id;
    h.click(record.rect, draw);
    EXPECT_FALSE(h.record(id).hovered) << id;
  }
  EXPECT_EQ(clicks, 0);
  // Half strength, then the scope's disabled opacity on top.
  const float opacity = h.gui().style().visuals.disabled_alpha;
  // With the pointer on the button, the colour check also shows that the 0.8 for hovering is not
  // applied.
  h.move_pointer(h.record("Install").rect.centre());
  h.frame(draw);
  EXPECT_EQ(h.fill_colour(h.record("Install").rect),
            painted(scale_colour(scale_colour(kDarkPalette.inverse, 0.5f), opacity)));
}

TEST(ButtonFrames, GlyphButtonsClickAndLightUpWhileHovered) {
  HeadlessFrame h;
  int pauses = 0;
  int cancels = 0;
  const auto draw = [&](Ui& ui) {
    ui.row(false, [&](Ui& row) {
      if (glyph_button(row, GlyphKind::Pause, "Pause download").clicked) ++pauses;
      if (glyph_button(row, GlyphKind::Cross, "Cancel download").clicked) ++cancels;
    });
  };
  h.frame(draw);
  const WidgetRecord pause = h.record("Pause download");
  const WidgetRecord cancel = h.record("Cancel download");
  EXPECT_EQ(pause.rect.size(), (Vec2{34, 34}));
  // Widgets in the row stand 8 points apart, so the second 34-point button starts 42 points after
  // the first.
  EXPECT_EQ(cancel.rect.left, pause.rect.right + 8.0f);
  EXPECT_EQ(pause.tone, "pause");
  EXPECT_EQ(cancel.tone, "cross");
  EXPECT_EQ(h.fill_colour(pause.rect), std::nullopt) << "no fill at rest";
  h.click(cancel.rect, draw);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(pauses, 0);
  // h.click leaves the pointer on the button, so the hover fill is there without another move.
  EXPECT_EQ(h.fill_colour(cancel.rect), painted(kDarkPalette.inverse));
  h.click(pause.rect, draw);
  EXPECT_EQ(pauses, 1);
}

TEST(ButtonFrames, LinkButtonsOpenTheirAddressOncePerClickAndNeverOnHover) {
  HeadlessFrame h;
  const auto draw = [&](Ui& ui) {
    link_button(ui, "Website", "https://kesmark.example/");
    link_button(ui, "Local file", "file:///etc/passwd");
  };
  h.frame(draw);
  const WidgetRecord link = h.record("Website");
  EXPECT_EQ(link.role, WidgetRole::Link);
  EXPECT_EQ(link.label, "Website");
  EXPECT_EQ(link.text, "Website \xE2\x86\x97");
  h.move_pointer(link.rect.centre());
  for (int i = 0; i < 3; ++i) h.frame(draw);
  EXPECT_TRUE(h.opened_urls.empty());
  h.click(link.rect, draw);
  // One more frame with the pointer still on the link: a click reported twice would put a second
  // address in the list.
  h.frame(draw);
  EXPECT_EQ(h.opened_urls, (std::vector<std::string>{"https://kesmark.example/"}));
  // Anything but a web address is refused by the toolkit, whoever asks.
  testsupport::LogCapture log;
  // The capture exists before the click, so it holds the message that goes with the refusal. The
  // list of opened addresses keeps its one earlier entry.
  h.click(h.record("Local file").rect, draw);
  EXPECT_EQ(h.opened_urls.size(), 1u);
  EXPECT_EQ(log.messages("tolvane::toolkit").size(), 1u);
}

TEST(ButtonFrames, HeaderButtonsBusyIgnoresClicksAndActiveIsSelected) {
  HeadlessFrame h;
  bool busy = false;
  int checks = 0;
  int grid = 0;
  const auto draw = [&](Ui& ui) {
    ui.row(
        false,
        [&](Ui& row) {
          // busy is captured by reference, so setting it between clicks changes this same button.
          // The icon button is logged under its description, the text buttons under their text.
          if (header_icon_button(row, "\xE2\x9F\xB3", "Check for updates", 48.0f, busy).clicked) ++checks;
          if (header_text_button(row, "GRID", "Show as grid", 48.0f, true).clicked) ++grid;
          header_text_button(row, "TABLE", "Show as table", 48.0f, false);
        },
        48.0f);
  };
  h.frame(draw);
  const WidgetRecord refresh = h.record("Check for updates");
  EXPECT_EQ(refresh.rect.size(), (Vec2{48, 48}));
  EXPECT_TRUE(refresh.enabled);
  h.click(refresh.rect, draw);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(h.fill_colour(refresh.rect), painted(kDarkPalette.inverse));
  // The pointer is still on the button from the first click, so the missing fill below is due to
  // the busy state.
  busy = true;
  h.click(refresh.rect, draw);
  EXPECT_EQ(checks, 1) << "a busy button ignores clicks";
  EXPECT_FALSE(h.record("Check for updates").enabled);
  EXPECT_EQ(h.record("Check for updates").tone, "busy");
  EXPECT_EQ(h.fill_colour(refresh.rect), std::nullopt) << "no hover fill while busy";
  EXPECT_TRUE(h.gui().repaint().deadline().has_value()) << "the spinner keeps the frame repainting";

  const WidgetRecord active = h.record("GRID");
  EXPECT_TRUE(active.selected);
  EXPECT_FALSE(h.record("TABLE").selected);
  EXPECT_EQ(active.rect.height(), 48.0f);
  // Being the active choice does not disable the button; it still reports its click to the caller.
  h.click(active.rect, draw);
  EXPECT_EQ(grid, 1);
}

TEST(ButtonFrames, BidiButtonsOfEveryStyleClickAndReportTheirRole) {
  HeadlessFrame h;
  struct Case {
    BidiButtonStyle style;
    const char* text;
    WidgetRole role;
    bool selected;
  };
  const Case cases[] = {
      {BidiButtonStyle::Quiet, "Quiet", WidgetRole::SelectableItem, false},
      {BidiButtonStyle::Selected, "Selected", WidgetRole::SelectableItem, true},
      {BidiButtonStyle::Standard, "Standard", WidgetRole::Button, false},
      {BidiButtonStyle::Accent, "Save", WidgetRole::Button, false},
      {BidiButtonStyle::QuietAlt, "QuietAlt", WidgetRole::SelectableItem, false},
  };
  // Not reset between cases: since the texts differ, a missed click would leave the previous text
  // here and fail the comparison.
  std::string clicked;
  const auto draw = [&](Ui& ui) {
    for (const Case& c : cases) {
      if (bidi_button(ui, c.text, false, c.style, 0.0f, 28.0f).clicked) clicked = c.text;
    }
  };
  h.frame(draw);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WidgetRecord record = h.record(c.text);
    EXPECT_EQ(record.role, c.role);
    EXPECT_EQ(record.selected, c.selected);
    EXPECT_EQ(record.rect.height(), 34.0f) << "a 28-point minimum is still the interaction height";
    h.click(record.rect, draw);
    EXPECT_EQ(clicked, c.text);
  }
  // Accent: its own blue, lighter while hovered, darker and translucent while pressed.
  const Rect save = h.record("Save").rect;
  h.move_pointer({-50, -50});
  h.frame(draw);
  EXPECT_EQ(h.fill_colour(save), painted(opaque(0x0284c7)));
  h.move_pointer(save.centre());
  h.frame(draw);
  EXPECT_EQ(h.fill_colour(save), painted(opaque(0x0e9adf)));
  h.set_primary(true);
  h.frame(draw);
  // 0xd9 is 217 of 255, about 85%, and the channels are scaled by it: green 0x70 (112) is compared
  // as about 95.
  EXPECT_EQ(h.fill_colour(save), painted(premultiply(0x02, 0x70, 0xa9, 0xd9)));
  h.set_primary(false);
  h.frame(draw);
}

TEST(ButtonFrames, PrimaryClickedOnlyForAReleaseThatCompletesAClick) {
  HeadlessFrame h;
  bool seen = false;
  // Asks the gui itself, with no widget drawn, and overwrites seen in each frame, so a check
  // speaks of the latest frame alone.
  const auto draw = [&](Ui& ui) { seen = primary_clicked(ui.gui()); };
  h.move_pointer({100, 100});
  h.frame(draw);
  h.set_primary(true);
  h.frame(draw);
  EXPECT_FALSE(seen) << "pressed only";
  h.set_primary(false);
  h.frame(draw);
  EXPECT_TRUE(seen);
  h.frame(draw);
  EXPECT_FALSE(seen);
  // A drag past the threshold is no click.
  h.set_primary(true);
  h.frame(draw);
  // 100 points across and 60 down, about 117 in all. The frame drawn before the release lets the
  // gui see the movement while the button is held.
  h.move_pointer({200, 160});
  h.frame(draw);
  h.set_primary(false);
  h.frame(draw);
  EXPECT_FALSE(seen);
}

}  // namespace
}  // namespace tolvane::ui
