// The widgets on a real window: a sample panel with every button kind, captions, an English and an
// Arabic label and a right-to-left row, drawn in the dark and the light theme, read back as pixels,
// checked against the palette and written as PNG screenshots.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../test_pictures.h"
#include "ui/toolkit/glfw_viewport.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/text.h"
#include "window_stage.h"

namespace tolvane::ui {
namespace {

using testing::expect_pixel;
using testing::rgb;
using testing::Shot;

// Three tests check that what the toolkit asks for reaches a real window. The first draws
// sample_panel in both themes, finds the widgets by id in the log and compares sampled pixels with
// the palette. The second sends a PNG and an SVG through the image cache, which takes one frame to
// ask for them and another to draw them. The third passes viewport commands to a bare TestWindow
// without a Gui.
constexpr int kWidth = 760;
constexpr int kHeight = 440;

// تحميل مجاني للتطبيقات (free download of the apps)
constexpr const char* kArabicLabel =
    "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84 \xd9\x85\xd8\xac\xd8\xa7\xd9\x86\xd9\x8a "
    "\xd9\x84\xd9\x84\xd8\xaa\xd8\xb7\xd8\xa8\xd9\x8a\xd9\x82\xd8\xa7\xd8\xaa";
constexpr const char* kArabicCancel = "\xd8\xa5\xd9\x84\xd8\xba\xd8\xa7\xd8\xa1";  // إلغاء
constexpr const char* kArabicSave = "\xd8\xad\xd9\x81\xd8\xb8";                    // حفظ

// Takes fonts and colours from ui on every call, so one function serves both themes. Button labels
// double as ids for the test's lookups; an icon button is found by its description instead, as
// with "Settings".
void sample_panel(Ui& ui) {
  const bidi::FontId heading = ui.style().font(TextStyle::Heading);
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  bidi_label(ui, "Widgets", false, heading, BidiTone::Normal, BidiAlign::Left);
  mono_label(ui, "TEXT BUTTONS", palette_for(ui.dark()).text_muted);
  ui.row(false, [](Ui& row) {
    text_button(row, "Install", ButtonKind::Filled, 110);
    text_button(row, "Open", ButtonKind::Outlined, 110);
    text_button(row, "Uninstall", ButtonKind::Danger, 110);
    row.enable_scope(false, [](Ui& off) { text_button(off, "Coming soon", ButtonKind::Filled, 0); });
  });
  mono_label(ui, "GLYPHS, LINKS AND HEADER BUTTONS", palette_for(ui.dark()).text_muted);
  ui.row(
      false,
      [](Ui& row) {
        glyph_button(row, GlyphKind::Pause, "Pause download");
        glyph_button(row, GlyphKind::Cross, "Cancel download");
        link_button(row, "Website", "https://kesmark.example/");
        header_icon_button(row, "\xE2\x86\xBB", "Settings", 48, false);  // the embedded fonts have no gear
        header_icon_button(row, "\xE2\x86\xBB", "Check for updates", 48, true);
        // The last argument marks the active button: the test expects GRID filled with the inverse
        // colour, while "Settings" above, passed false, shows the background.
        header_text_button(row, "GRID", "Show as grid", 48, true);
        header_text_button(row, "TABLE", "Show as table", 48, false);
      },
      48);
  mono_label(ui, "BIDI BUTTONS", palette_for(ui.dark()).text_muted);
  ui.row(false, [](Ui& row) {
    bidi_button(row, "Cancel", false, BidiButtonStyle::Standard, 90, 32);
    bidi_button(row, "Save", false, BidiButtonStyle::Accent, 100, 34);
    bidi_button(row, "Selected", false, BidiButtonStyle::Selected, 0, 28);
    bidi_button(row, "Quiet", false, BidiButtonStyle::Quiet, 0, 28);
  });
  bidi_label(ui, "An English label in the body style, left aligned.", false, body, BidiTone::Weak, BidiAlign::Left);
  ui.column(true,
            [&](Ui& column) { bidi_label(column, kArabicLabel, true, body, BidiTone::Normal, BidiAlign::Right); });
  ui.row(true, [](Ui& row) {
    bidi_button(row, kArabicSave, true, BidiButtonStyle::Accent, 90, 32);
    bidi_button(row, kArabicCancel, true, BidiButtonStyle::Standard, 90, 32);
  });
}

using WidgetWindow = testing::ArabicFontTest<>;

TEST_F(WidgetWindow, SamplePanelInBothThemesMatchesThePalette) {
  testing::WindowStage stage(kWidth, kHeight, arabic_);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  Gui& gui = stage.gui();

  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    stage.theme(dark);
    const Palette& p = palette_for(dark);
    const Shot shot = stage.shoot([](Gui& g) { g.central_panel("sample", sample_panel); });
    // The rectangles in the log serve directly as pixel positions, which needs a framebuffer of
    // the window's own size.
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    EXPECT_TRUE(testing::write_screenshot(shot, dark ? "widgets_dark.png" : "widgets_light.png"));

    const auto rect = [&](std::string_view id) { return stage.rect(id); };
    // Four pixels in is past an outline and still short of the label, so the sample hits plain
    // fill.
    const auto inside = [](const Rect& r) { return Vec2{r.left + 4, r.top + 4}; };
    expect_pixel(shot, {kWidth - 3.0f, kHeight - 3.0f}, p.background, "panel");
    expect_pixel(shot, inside(rect("Install")), p.inverse, "Filled");
    expect_pixel(shot, inside(rect("Open")), p.background, "Outlined inside its outline");
    expect_pixel(shot, inside(rect("Uninstall")), p.danger, "Danger");
    // A fixed colour, expected in both themes, whereas Selected follows the palette's accent.
    expect_pixel(shot, inside(rect("Save")), opaque(0x0284c7), "Accent");
    expect_pixel(shot, inside(rect("Selected")), p.accent, "Selected");
    expect_pixel(shot, inside(rect("Quiet")), p.background, "Quiet at rest");
    const Rect grid = rect("GRID");
    // Eight pixels below the centre, to sample the fill under the letters rather than the letters
    // themselves.
    expect_pixel(shot, grid.centre() + Vec2{0, 8}, p.inverse, "active header text button");
    const Rect settings = rect("Settings");
    expect_pixel(shot, {settings.left + 8, settings.top + 4}, p.background, "header icon button at rest");
    // The disabled button: inverse at half strength, then half opacity over the background.
    const Colour disabled = scale_colour(scale_colour(p.inverse, 0.5f), gui.style().visuals.disabled_alpha);
    // The share of the background that shows through: were disabled_alpha 0.5, an opaque inverse
    // would end at an alpha of about 64 and leave the background 1 - 64/255, about 0.75.
    const Colour over = scale_colour(p.background, 1.0f - alpha(disabled) / 255.0f);
    // Both colours are already scaled by their share, so the blend is a plain sum per channel. The
    // shares add up to one, which keeps each sum within its byte and out of the channel beside it;
    // red sits in the top byte and alpha in the lowest.
    expect_pixel(shot, inside(rect("Coming soon")),
                 (static_cast<Colour>(red(disabled) + red(over)) << 24) |
                     (static_cast<Colour>(green(disabled) + green(over)) << 16) |
                     (static_cast<Colour>(blue(disabled) + blue(over)) << 8) | 0xFF,
                 "disabled Filled");

    // The Arabic label sits flush right and has ink of the text colour.
    const Rect arabic = rect(kArabicLabel);
    EXPECT_NEAR(arabic.right, kWidth - gui.style().spacing.window_margin, 1.0f);
    int ink = 0;
    for (float y = arabic.top; y < arabic.bottom; y += 1) {
      for (float x = arabic.left; x < arabic.right; x += 1) {
        const auto px = shot.at(x, y);
        const auto strong = rgb(p.text_strong);
        // The three channel differences are added: 10 + 10 + 10 = 30 counts as text colour, 20 +
        // 20 + 20 = 60 does not, which leaves out paler edge pixels.
        ink += std::abs(px[0] - strong[0]) + std::abs(px[1] - strong[1]) + std::abs(px[2] - strong[2]) < 40 ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 40) << "the Arabic label shows no text";
    // Right to left: the first button of the row is the rightmost.
    EXPECT_GT(rect(kArabicSave).left, rect(kArabicCancel).right);
  }
}

TEST_F(WidgetWindow, PicturesReachTheScreenThroughTheirTextures) {
  // No Arabic is drawn, so no font is passed; the stage starts in the dark theme, hence
  // kDarkPalette in the last check.
  testing::WindowStage stage(200, 100, nullptr);
  ASSERT_TRUE(stage.ready()) << "no GL 3.3 window on this display";
  const std::vector<std::uint8_t> png = testing::png_of(4, 4, 0xff2000ff);
  constexpr std::string_view kSvg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
      "fill='#0040ff'/></svg>";
  const std::span<const std::uint8_t> svg(reinterpret_cast<const std::uint8_t*>(kSvg.data()), kSvg.size());
  const auto draw = [&](Gui& g) {
    g.central_panel("pictures", [&](Ui& ui) {
      ui.image(g.images().get("test://red.png", png), {20, 20, 60, 60});
      // The drawing is 10 by 10 but is asked for at 40 by 40, the size it is shown at.
      ui.image(g.images().get("test://blue.svg", svg, 40, 40), {100, 20, 140, 60});
    });
  };
  // The first frame asks for the pictures, which the cache's worker decodes; the next draws them.
  stage.frame(0.0, draw);
  // Without the wait the second frame could come before decoding is done and show no pictures.
  stage.gui().images().settle();
  stage.frame(0.1, draw);
  const Shot shot = stage.pixels();
  expect_pixel(shot, {40, 40}, opaque(0xff2000), "PNG picture");
  expect_pixel(shot, {120, 40}, opaque(0x0040ff), "SVG picture");
  // x = 80 lies in the gap between 60, where the first picture ends, and 100, where the second
  // starts.
  expect_pixel(shot, {80, 40}, kDarkPalette.background, "between the pictures");
}

TEST(GlfwViewportWindow, CommandsReachTheWindow) {
  testing::TestWindow window(320, 240);
  ASSERT_TRUE(window.ready()) << "no GL 3.3 window on this display";
  GlfwViewport viewport(window.handle(), {200, 150});
  ViewportCommands commands;
  // Without the primary button down a move ends at once and leaves the window where it is.
  int x = 0;
  int y = 0;
  glfwGetWindowPos(window.handle(), &x, &y);
  commands.send({ViewportCommand::Kind::StartMove});
  viewport.update(commands);
  EXPECT_FALSE(viewport.moving());
  int x2 = 0;
  int y2 = 0;
  glfwGetWindowPos(window.handle(), &x2, &y2);
  EXPECT_EQ(x2, x);
  EXPECT_EQ(y2, y);
  EXPECT_FALSE(commands.state.maximised);
  // update has to take commands off the queue, or the next call would meet StartMove again.
  EXPECT_TRUE(commands.pending().empty());
  commands.send({ViewportCommand::Kind::Close});
  viewport.update(commands);
  // Close raises GLFW's flag and leaves the window in being, so its handle can still be asked.
  EXPECT_EQ(glfwWindowShouldClose(window.handle()), GLFW_TRUE);
}

}  // namespace
}  // namespace tolvane::ui
