// The pane's selection by arrow keys, its separators and its label tones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kes_navigation/navigation_model.h"

namespace tolvane::ui {
namespace {

// Exercises the pane's small decision functions on rows built by hand, without an app or a
// profile. Each test passes a list of rows, or one row, and checks the key, index, separator, tone
// or width that comes back. The helper uses the key as the label too, since the selection and
// separator checks turn on keys and positions.
std::vector<NavigationRow> rows_of(const std::vector<std::string>& keys) {
  std::vector<NavigationRow> rows;
  for (const std::string& key : keys) rows.push_back({key, key, "", 1, false});
  return rows;
}

TEST(NavigationPaneModel, ArrowStepsHoldAtTheEndsAndStartFromTheFirstRowForAnUnknownKey) {
  const std::vector<NavigationRow> rows = rows_of({"all", "installed", "updates", "new", "category:Tools", "hidden"});
  struct Case {
    const char* selected;
    int step;
    const char* next;
  };
  // A key that is gone counts as row 0 before the step is applied: one step down lands on
  // "installed", one step up stays on "all". At either end the key stays and does not wrap around.
  for (const Case& c : {Case{"all", 1, "installed"}, Case{"all", -1, "all"}, Case{"hidden", 1, "hidden"},
                        Case{"hidden", -1, "category:Tools"}, Case{"category:Gone", 1, "installed"},
                        Case{"category:Gone", -1, "all"}}) {
    EXPECT_EQ(stepped_navigation_key(rows, c.selected, c.step), c.next) << c.selected << " " << c.step;
  }
  EXPECT_EQ(selected_navigation_index(rows, "category:Gone"), 0u);
  EXPECT_EQ(selected_navigation_index(rows, "hidden"), 5u);
  EXPECT_EQ(stepped_navigation_key({}, "all", 1), std::nullopt);
}

TEST(NavigationPaneModel, SeparatorsBeforeTheCategoriesAndBeforeHidden) {
  const std::vector<NavigationRow> with_categories =
      rows_of({"all", "installed", "updates", "new", "category:A", "category:B", "hidden"});
  std::vector<std::size_t> lines;
  for (std::size_t i = 0; i < with_categories.size(); ++i) {
    // Index 4 is the first row after the four fixed ones. The second category, at index 5, gets no
    // line.
    if (separator_before_row(i, with_categories[i])) lines.push_back(i);
  }
  EXPECT_EQ(lines, (std::vector<std::size_t>{4, 6}));
  // Without categories "Hidden" is the fifth row and gets one line.
  const std::vector<NavigationRow> without = rows_of({"all", "installed", "updates", "new", "hidden"});
  EXPECT_TRUE(separator_before_row(4, without[4]));
}

TEST(NavigationPaneModel, LabelTonesAndButtonWidth) {
  NavigationRow row{"updates", "Updates available", "", 2, true};
  EXPECT_TRUE(navigation_label_tone(row).strong);
  EXPECT_FALSE(navigation_label_tone(row).weak);
  row.count = 0;
  row.marked = false;
  EXPECT_TRUE(navigation_label_tone(row).weak);
  EXPECT_FALSE(navigation_label_tone(row).strong);
  // A width of 200 loses 42 and gives 158. The same subtraction would leave 58 of 100, so the
  // result is held at 70.
  EXPECT_EQ(navigation_button_width(200.0f), 158.0f);
  EXPECT_EQ(navigation_button_width(100.0f), 70.0f);
}

}  // namespace
}  // namespace tolvane::ui
