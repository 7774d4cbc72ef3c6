// The toolkit's one text field: its size and inset, the hint while it is empty, what it tells the
// widget log, the keyboard it takes and the change it reports.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bidi/bidi_field.h"
#include "headless_frame.h"
#include "imgui.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

TEST(TextFieldFrames, TheHintNamesAnEmptyFieldAndTypingReportsAChange) {
  HeadlessFrame h({400.0f, 300.0f});
  std::string text;
  Response field;
  TextFieldOptions options;
  options.width = 200.0f;
  options.height = 28.0f;
  options.hint = "Search apps";
  const auto draw = [&](Ui& ui) { field = ui.text_field("search", text, options); };
  h.frame(draw);
  WidgetRecord record = h.record("search");
  EXPECT_EQ(record.rect.size(), (Vec2{200.0f, 28.0f}));
  EXPECT_EQ(record.label, "Search apps") << "the hint stands in for a label";
  EXPECT_EQ(record.tone, "text-field");
  EXPECT_FALSE(field.focused);

  h.click(record.rect, draw);
  EXPECT_TRUE(field.focused);
  EXPECT_EQ(h.record("search").tone, "focused");
  ImGui::GetIO().AddInputCharacter('q');
  h.frame(draw);
  EXPECT_TRUE(field.changed);
  EXPECT_EQ(text, "q");
  EXPECT_EQ(h.record("search").text, "q");
  h.frame(draw);
  EXPECT_FALSE(field.changed) << "only in the frame the text changed";
}

TEST(TextFieldFrames, ALabelWinsOverTheHintAndTakingFocusNeedsNoClick) {
  HeadlessFrame h({400.0f, 300.0f});
  std::string text = "https://repo.example/";
  Response field;
  TextFieldOptions options;
  options.label = "Repository URL (HTTPS)";
  options.hint = "unused";
  options.take_focus = true;
  const auto draw = [&](Ui& ui) { field = ui.text_field("url", text, options); };
  for (int i = 0; i < 2; ++i) h.frame(draw);
  EXPECT_TRUE(field.focused);
  const WidgetRecord record = h.record("url");
  EXPECT_EQ(record.label, "Repository URL (HTTPS)");
  EXPECT_EQ(record.text, "https://repo.example/");
  EXPECT_EQ(record.rect.width(), 400.0f - 2 * h.gui().style().spacing.window_margin) << "the available width";
}

// A field as a user types into it: the text is drawn by the text engine in the window's fonts,
// laid out as the field's layout says, with the caret and the selection where that layout puts
// them.
class TypedField {
 public:
  explicit TypedField(bool rtl, std::string start = {}) : text(std::move(start)) {
    options.width = 300.0f;
    options.height = 28.0f;
    options.margin_x = 8.0f;
    options.rtl = rtl;
    h.frame(draw);
    h.click(h.record("query").rect, draw);
  }

  void type(std::string_view utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
    h.frame(draw);
  }
  // A press and a release, one frame each.
  void key(int glfw_key) {
    h.tap_key(glfw_key);
    h.frame(draw);
    h.frame(draw);
  }

  bidi::BidiFieldLayout line() {
    return bidi::layout_bidi_field(h.engine(), text, options.rtl, h.gui().style().font(TextStyle::Body));
  }
  Rect rect() { return h.record("query").rect; }
  // The left edge of the text while it fits the field.
  float origin() {
    const Rect r = rect();
    return options.rtl ? r.right - options.margin_x - line().width : r.left + options.margin_x;
  }
  float top() { return rect().centre().y - line().height / 2; }
  Rect caret_at(std::size_t offset) {
    const float x = std::round(origin() + bidi::field_caret_x(line(), offset));
    return {x, top(), x + 1.0f, top() + line().height};
  }
  bool caret_shown_at(std::size_t offset) { return h.fill_colour(caret_at(offset)).has_value(); }

  testing::HeadlessFrame h{{400.0f, 200.0f}};
  std::string text;
  TextFieldOptions options;
  std::function<void(Ui&)> draw = [this](Ui& ui) { ui.text_field("query", text, options); };
};

TEST(TextFieldFrames, TypedTextOfEveryScriptIsLaidOutWithTheWindowsFonts) {
  struct Case {
    std::string typed;
    bool rtl;
  };
  for (const Case& c : {Case{"łódź", false}, Case{"řeč ő", false}, Case{"жук", false}, Case{"あ中", false},
                        Case{"بحث", true}, Case{"بحث abc 40%", true}}) {
    SCOPED_TRACE(c.typed);
    TypedField field(c.rtl);
    field.type(c.typed);
    EXPECT_EQ(field.text, c.typed);
    const bidi::BidiFieldLayout line = field.line();
    EXPECT_GT(line.width, 0.0f);
    EXPECT_TRUE(field.caret_shown_at(c.typed.size())) << "the caret after the last character typed";
  }
  // Arabic runs from the right edge: the caret after it stands at its left end.
  TypedField arabic(true);
  arabic.type("سلام");
  EXPECT_EQ(arabic.caret_at(arabic.text.size()).left, std::round(arabic.origin()));
}

TEST(TextFieldFrames, AClickPutsTheCaretWhereThePointerIsOnTheTextAsDrawn) {
  {
    TypedField field(false, "wwwwww");
    const std::size_t boundary = 3;
    const float x = field.origin() + bidi::field_caret_x(field.line(), boundary);
    field.h.click_at({x + 1.0f, field.rect().centre().y}, [&] { field.h.frame(field.draw); });
    field.type("X");
    EXPECT_EQ(field.text, "wwwXwww");
  }
  {
    // Right to left: a click just inside the right end is the start of the text.
    TypedField field(true, "سلام");
    const Rect r = field.rect();
    field.h.click_at({r.right - field.options.margin_x - 2.0f, r.centre().y}, [&] { field.h.frame(field.draw); });
    field.type("ب");
    EXPECT_EQ(field.text, "بسلام");
    EXPECT_TRUE(field.caret_shown_at(std::string("ب").size()));
  }
}

TEST(TextFieldFrames, ArrowsMoveTheWayARightToLeftFieldReads) {
  TypedField field(true);
  field.type("سلام");
  field.key(262);  // right arrow: towards the start of Arabic text
  field.type("x");
  EXPECT_EQ(field.text, "سلاxم");
  field.key(263);  // left arrow: onwards
  field.type("y");
  EXPECT_EQ(field.text, "سلاxمy");

  TypedField latin(false);
  latin.type("abc");
  latin.key(263);
  latin.type("x");
  EXPECT_EQ(latin.text, "abxc");
}

TEST(TextFieldFrames, ASelectionIsFilledUnderTheCharactersItHolds) {
  TypedField field(false);
  field.type("ab سلم");
  // Shift and the left arrow twice: the last two letters typed, which stand at the left end of
  // the Arabic word, away from where the caret is.
  ImGui::GetIO().KeyShift = true;
  field.key(263);
  field.key(263);
  ImGui::GetIO().KeyShift = false;
  const std::size_t from = field.text.size() - 2 * std::string("ل").size();
  const bidi::BidiFieldLayout line = field.line();
  const std::vector<bidi::FieldSpan> spans = bidi::field_selection_spans(line, from, field.text.size());
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_LT(spans[0].right, line.width - 1.0f) << "not the right end of the line";
  const float left = field.origin();
  EXPECT_TRUE(field.h.fill_colour({left + spans[0].left, field.top(), left + spans[0].right, field.top() + line.height})
                  .has_value());
  field.type("z");
  EXPECT_EQ(field.text, "ab سz") << "typing replaces the selection";
}

}  // namespace
}  // namespace tolvane::ui
