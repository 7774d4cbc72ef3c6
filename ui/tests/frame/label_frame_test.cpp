// Labels and text primitives in headless frames: sizes against the text engine's own layout, tones
// and alignment.

#include <gtest/gtest.h>

#include <limits>

#include "bidi/bidi_layout.h"
#include "headless_frame.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// Rectangles keep corners, so a size read back carries the rounding of right minus left.
void expect_size(const Rect& rect, Vec2 size) {
  // Sizes alone are compared, to a thousandth of a point, so where the rectangle lies in the frame
  // plays no part.
  EXPECT_NEAR(rect.width(), size.x, 1e-3f);
  EXPECT_NEAR(rect.height(), size.y, 1e-3f);
}

// تحميل مجاني
constexpr const char* kArabic = "\xd8\xaa\xd8\xad\xd9\x85\xd9\x8a\xd9\x84 \xd9\x85\xd8\xac\xd8\xa7\xd9\x86\xd9\x8a";

// Draws four labels in one frame, then lays the same texts out again with the engine and compares
// sizes. Left and right alignment leave a label as wide as its text; centring stretches it to the
// room available.
TEST(LabelFrames, AlignmentDecidesTheLabelsWidth) {
  HeadlessFrame h;
  const bidi::FontId body = h.gui().style().font(TextStyle::Body);
  float available = 0.0f;
  const auto draw = [&](Ui& ui) {
    // Read before the first label and kept outside the lambda, because the reference layouts below
    // need the same wrapping width. They must therefore run after the frame: before it the width
    // is still zero.
    available = ui.available_width();
    bidi_label(ui, "Left", false, body, BidiTone::Normal, BidiAlign::Left);
    bidi_label(ui, "Centre", false, body, BidiTone::Strong, BidiAlign::Center);
    bidi_label(ui, kArabic, true, body, BidiTone::Weak, BidiAlign::Right);
    bidi_label(ui, "", false, body, BidiTone::Normal, BidiAlign::Left);
  };
  h.frame(draw);
  const auto layout = [&](const char* text, bool rtl) {
    return bidi::layout_bidi_paragraphs(h.engine(), text, rtl, body, available);
  };
  const WidgetRecord left = h.record("Left");
  EXPECT_EQ(left.role, WidgetRole::Label);
  EXPECT_EQ(left.tone, "normal");
  expect_size(left.rect, {layout("Left", false).width, layout("Left", false).height});
  EXPECT_FLOAT_EQ(h.record("Centre").rect.width(), available) << "a centred label takes the whole width";
  EXPECT_EQ(h.record("Centre").tone, "strong");
  const WidgetRecord arabic = h.record(kArabic);
  EXPECT_EQ(arabic.tone, "weak");
  EXPECT_NEAR(arabic.rect.width(), layout(kArabic, true).width, 1e-3f) << "only as wide as its text";
  // Keeps the check above from passing with an Arabic text that happened to fill the whole width.
  EXPECT_LT(arabic.rect.width(), available);
  const WidgetRecord empty = h.record("");
  EXPECT_EQ(empty.rect.width(), 0.0f);
  EXPECT_NEAR(empty.rect.height(), layout("", false).height, 1e-3f) << "one empty line";
  // The check above would also hold if label and layout were both zero high; this one rules that
  // out.
  EXPECT_GT(empty.rect.height(), 2.0f);
}

// The column is 4 points wide, yet the label's height must match a layout at 10 points: below
// that, the wrapping width no longer shrinks with the column.
TEST(LabelFrames, NarrowColumnsStillWrapAtTenPoints) {
  HeadlessFrame h;
  const bidi::FontId body = h.gui().style().font(TextStyle::Body);
  h.frame([&](Ui& ui) {
    ui.column(
        false, [&](Ui& column) { bidi_label(column, "a b c", false, body, BidiTone::Normal, BidiAlign::Left); }, 4.0f);
  });
  const auto wrapped = bidi::layout_bidi_paragraphs(h.engine(), "a b c", false, body, 10.0f);
  // Pins the reference itself: at 10 points the three letters take three lines, so the height
  // compared next is that of wrapped text.
  EXPECT_EQ(wrapped.lines.size(), 3u);
  EXPECT_NEAR(h.record("a b c").rect.height(), wrapped.height, 1e-3f);
}

TEST(LabelFrames, ButtonsBreakOnlyAtLineFeeds) {
  HeadlessFrame h;
  h.frame([&](Ui& ui) {
    bidi_button(ui, "First line\nand a longer second line", false, BidiButtonStyle::Standard, 0.0f, 0.0f);
    bidi_button(ui, "", false, BidiButtonStyle::Standard, 0.0f, 0.0f);
  });
  const bidi::FontId button = h.gui().style().font(TextStyle::Button);
  EXPECT_EQ(button.family, "medium");
  // An infinite width leaves the line feed as the one reason to break, which gives the size a
  // button's text has when nothing wraps it.
  const auto two = bidi::layout_bidi_paragraphs(h.engine(), "First line\nand a longer second line", false, button,
                                                std::numeric_limits<float>::infinity());
  ASSERT_EQ(two.lines.size(), 2u);
  const WidgetRecord record = h.record("First line\nand a longer second line");
  EXPECT_NEAR(record.rect.width(), two.width + 24.0f, 1e-3f) << "widest line plus padding";
  // Text 16 points high would need 28 with its padding and gets the minimum of 34; text 40 points
  // high gets 52.
  EXPECT_NEAR(record.rect.height(), std::max(34.0f, two.height + 12.0f), 1e-3f);
  // No text leaves the bare frame: 0 + 24 points of padding across, and the minimum height of 34.
  EXPECT_EQ(h.record("").rect.size(), (Vec2{24.0f, 34.0f}));
}

TEST(LabelFrames, CaptionsAndStyledTextAreExactlyTheirTextsSize) {
  HeadlessFrame h;
  float small = 0.0f;
  h.frame([&](Ui& ui) {
    mono_label(ui, "DOWNLOADING", kDarkPalette.text_muted);
    mono_label(ui, "", kDarkPalette.text_muted);
    styled_label(ui, display_text_format("What's new", 24.0f, kDarkPalette.text_strong));
    // The last argument is extra room added to the text's own width, as the sum further down
    // shows.
    small = small_text_width(ui, "Checked just now", kDarkPalette.text_muted, 6.0f);
  });
  // Measured in white although the label is drawn muted, since colour has no effect on size. The
  // spacing of 1.65 over the ten gaps between eleven letters adds at least 16.5 points, which is
  // why the last check can ask for more than 10.
  const auto caption = text_galley(h.gui(), "DOWNLOADING", 11.0f, "mono", 1.65f, kWhite);
  expect_size(h.record("DOWNLOADING").rect, caption.size());
  EXPECT_EQ(h.record("DOWNLOADING").tone, "caption");
  const WidgetRecord empty = h.record("");
  EXPECT_EQ(empty.rect.width(), 0.0f);
  EXPECT_GT(empty.rect.height(), 0.0f) << "an empty caption keeps one line's height";
  const auto heading =
      text_galley(h.gui(), "What's new", 24.0f, "display", display_format(24.0f).letter_spacing, kWhite);
  // The spacing is negative, -0.02 × 24, so a heading measured without it would come out too wide.
  EXPECT_FLOAT_EQ(display_format(24.0f).letter_spacing, -0.48f);
  expect_size(h.record("What's new").rect, heading.size());
  EXPECT_FLOAT_EQ(small, text_galley(h.gui(), "Checked just now", 12.0f, "proportional", 0.0f, kWhite).size().x + 6.0f);
  // Letter spacing widens the caption.
  EXPECT_GT(caption.size().x, text_galley(h.gui(), "DOWNLOADING", 11.0f, "mono", 0.0f, kWhite).size().x + 10.0f);
}

}  // namespace
}  // namespace tolvane::ui
