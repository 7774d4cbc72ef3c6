// The library's order: every sort key in both directions, rows without a value last, ties in
// suite order, header clicks and Sort menu choices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_rows.h"
#include "ui/views/library/library_view_model.h"
#include "ui/views/library/sorting_model.h"

namespace tolvane::ui {
namespace {

using testing::LibraryTest;
using testing::RowOf;

// Checks the order in which the library lists its apps and how clicks and menu choices change it.
// The order tests build a library with use_library, replace rows through set, and read the result
// of visible_app_ids, which takes its key and direction from the app's settings. The header and
// menu tests work on a Settings of their own and need no library. The rule running through the
// order tests is that reversing the direction moves neither rows without a value nor the order
// within a tie.
class LibrarySorting : public LibraryTest {
 protected:
  // The key and direction stay in the app's settings after the call, so each call sets both and no
  // result depends on the one before.
  std::vector<std::string> order(SortKey key, bool descending) {
    app->settings.sort = key;
    app->settings.sort_descending = descending;
    return visible_app_ids(*app);
  }
  // The apps' names in display order.
  std::vector<std::string> names(SortKey key, bool descending) {
    std::vector<std::string> out;
    // The ids come from this same app's list, so the lookup finds a row for each of them.
    for (const std::string& id : order(key, descending)) out.push_back(find_app_row(app->apps, id)->app->name);
    return out;
  }
};

TEST_F(LibrarySorting, NamesInByteOrder) {
  use_library(3);
  // Rows reach their name through a pointer to the profile's app, so a name written after
  // use_library still takes part in the sort. The cast is needed because the active profile is
  // handed out as const.
  model::BrandProfile& profile = const_cast<model::BrandProfile&>(*model::active_profile());
  profile.apps[0].name = "alpha";
  profile.apps[1].name = "Zeta";
  profile.apps[2].name = "Beta";
  // Byte order puts capitals before small letters: B is 0x42, Z is 0x5a and a is 0x61, so "alpha"
  // comes last.
  EXPECT_EQ(names(SortKey::Name, false), (std::vector<std::string>{"Beta", "Zeta", "alpha"}));
  EXPECT_EQ(names(SortKey::Name, true), (std::vector<std::string>{"alpha", "Zeta", "Beta"}));
  // Suite order is the position in the profile and ignores the new names.
  EXPECT_EQ(order(SortKey::Suite, false), (std::vector<std::string>{"app01", "app02", "app03"}));
}

TEST_F(LibrarySorting, VersionsAndDatesWithMissingValuesLast) {
  use_library(5);
  set(0, RowOf(app_at(0)).found("2.0.0", 300).at("1.2.0-beta.1"));
  set(1, RowOf(app_at(1)));  // nothing known
  set(2, RowOf(app_at(2)).found("3.0.0", std::nullopt).at("1.1.9"));
  set(3, RowOf(app_at(3)).found("2.0.0", 100).at("1.2.0"));
  set(4, RowOf(app_at(4)).offline("down"));
  // A pre-release ranks below its release, so 1.2.0 comes before 1.2.0-beta.1, then 1.1.9. app02
  // and app05 have no installed version and follow in suite order.
  EXPECT_EQ(order(SortKey::Installed, true), (std::vector<std::string>{"app04", "app01", "app03", "app02", "app05"}));
  // Only the three rows with a version turn round; app02 and app05 stay at the end. Reversing the
  // finished list would bring them to the front.
  EXPECT_EQ(order(SortKey::Installed, false), (std::vector<std::string>{"app03", "app01", "app04", "app02", "app05"}));
  EXPECT_EQ(order(SortKey::Latest, true), (std::vector<std::string>{"app03", "app01", "app04", "app02", "app05"}))
      << "equal versions keep suite order";
  // app01 and app04 both have 2.0.0 and keep suite order in this direction too.
  EXPECT_EQ(order(SortKey::Latest, false), (std::vector<std::string>{"app01", "app04", "app03", "app02", "app05"}));
  // app03 has a release without a publication time, so for this key it joins the rows without a
  // value, between app02 and app05.
  EXPECT_EQ(order(SortKey::Released, true), (std::vector<std::string>{"app01", "app04", "app02", "app03", "app05"}));
  EXPECT_EQ(order(SortKey::Released, false), (std::vector<std::string>{"app04", "app01", "app02", "app03", "app05"}));
}

TEST_F(LibrarySorting, StatusRanksAndTheirReverse) {
  use_library(8);
  set(0, RowOf(app_at(0)).coming_soon());
  set(1, RowOf(app_at(1)).offline("x"));                // NotAvailableHere
  set(2, RowOf(app_at(2)));                             // Checking
  set(3, RowOf(app_at(3)).found("1.0.0"));              // Available
  set(4, RowOf(app_at(4)).found("1.0.0").at("1.0.0"));  // UpToDate
  set(5, RowOf(app_at(5)).at("1.0.0"));                 // Installed
  set(6, RowOf(app_at(6)).found("2.0.0").at("1.0.0"));  // UpdateAvailable
  set(7, RowOf(app_at(7)).found("1.0.0"));              // Available, a tie with app04
  // Ascending starts with what can be acted on: an update, then installed, up to date, available,
  // checking, not available and coming soon.
  EXPECT_EQ(order(SortKey::Status, false),
            (std::vector<std::string>{"app07", "app06", "app05", "app04", "app08", "app03", "app02", "app01"}));
  // Every state has a rank, so no row is held at the end and the whole list turns round, except
  // for the tie of app04 and app08.
  EXPECT_EQ(order(SortKey::Status, true),
            (std::vector<std::string>{"app01", "app02", "app03", "app04", "app08", "app05", "app06", "app07"}));
}

TEST_F(LibrarySorting, HeaderClicksAndMenuChoices) {
  Settings settings;
  settings.sort = SortKey::Name;
  // A click on another column takes that key's default direction; a second click on the same
  // column flips it.
  apply_sort_click(settings, SortKey::Status);
  EXPECT_EQ(settings.sort, SortKey::Status);
  EXPECT_FALSE(settings.sort_descending);
  apply_sort_click(settings, SortKey::Status);
  EXPECT_TRUE(settings.sort_descending);
  apply_sort_click(settings, SortKey::Released);
  EXPECT_EQ(settings.sort, SortKey::Released);
  EXPECT_TRUE(settings.sort_descending) << "newest first";
  // The descending order of Released is not carried over: Name starts from its own default.
  apply_sort_click(settings, SortKey::Name);
  EXPECT_FALSE(settings.sort_descending);
  choose_sort_key(settings, SortKey::Released);
  // The repeated choice is the point here: a second header click on Released would have turned it
  // to ascending.
  choose_sort_key(settings, SortKey::Released);
  EXPECT_TRUE(settings.sort_descending) << "the menu never flips";
  settings.sort_descending = false;
  choose_sort_key(settings, SortKey::Name);
  EXPECT_FALSE(settings.sort_descending);
  // Names, suite order and status start with the smallest value, versions and dates with the
  // largest.
  for (const SortKey key : {SortKey::Suite, SortKey::Name, SortKey::Status}) EXPECT_FALSE(default_descending(key));
  for (const SortKey key : {SortKey::Installed, SortKey::Latest, SortKey::Released})
    EXPECT_TRUE(default_descending(key));
}

TEST_F(LibrarySorting, HeaderArrowsAndHoverTexts) {
  Settings settings;
  settings.sort = SortKey::Latest;
  settings.sort_descending = true;
  // The first value is the direction shown and the second tells whether the list is sorted by this
  // column.
  EXPECT_EQ(header_arrow(SortKey::Latest, settings, false), (HeaderArrow{true, true}));
  settings.sort_descending = false;
  EXPECT_EQ(header_arrow(SortKey::Latest, settings, true), (HeaderArrow{false, true}));
  EXPECT_EQ(header_arrow(SortKey::Name, settings, false), std::nullopt);
  // A column that is not the sort key has an arrow only when the last argument is true. It shows
  // the default direction, which a click would give: ascending for Name, descending for Released.
  EXPECT_EQ(header_arrow(SortKey::Name, settings, true), (HeaderArrow{false, false}));
  EXPECT_EQ(header_arrow(SortKey::Released, settings, true), (HeaderArrow{true, false}));
  EXPECT_EQ(header_hover_text(SortKey::Latest, settings), "Click to reverse the order");
  EXPECT_EQ(header_hover_text(SortKey::Status, settings), "Click to sort by this column");
  EXPECT_EQ(sort_key_label(SortKey::Released), "Newest release");
  EXPECT_EQ(sort_key_label(SortKey::Suite), "Suite order");
}

}  // namespace
}  // namespace tolvane::ui
