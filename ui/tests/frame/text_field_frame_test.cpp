// The toolkit's one text field: its size and inset, the hint while it is empty, what it tells the
// widget log, the keyboard it takes and the change it reports.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tolvane::ui
