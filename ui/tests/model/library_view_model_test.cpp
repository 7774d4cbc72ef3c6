// Which apps the library lists: the filter repair, the filter and search tests, the chips and
// their counts, "Update all", and the visible ids under a catalog profile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_rows.h"
#include "ui/views/library/filter_chips_model.h"
#include "ui/views/library/library_view_model.h"

namespace tolvane::ui {
namespace {

using testing::LibraryTest;
using testing::RowOf;

// Checks which apps the library lists and what the chips and "Update all" count. The helpers write
// the filter and the search into the fixture's app, and visible_app_ids reads them from there
// together with the hidden ids, so a test may change the app between two calls and see the effect.
// The chips and the update functions read the same app, but the chips leave the search out. Under
// a catalog profile the selected navigation key takes the place of the filter.
class LibraryList : public LibraryTest {
 protected:
  // Five apps: Photo available, Vector up to date, Layout with an update, Light installed without
  // a known release, Motion not checked.
  void five_apps() {
    // This must come first, as it builds the app anew and would drop rows set earlier. The fifth
    // row stays as it is made: scanned, not installed and not checked.
    use_library(5);
    set(0, RowOf(app_at(0)).found("1.0.0"));
    set(1, RowOf(app_at(1)).found("1.0.0").at("1.0.0"));
    set(2, RowOf(app_at(2)).found("2.0.0").at("1.0.0"));
    set(3, RowOf(app_at(3)).at("1.0.0"));
  }
  // Leaving out the query clears the search of an earlier call.
  std::vector<std::string> ids_with(Filter filter, std::string query = "") {
    app->settings.filter = filter;
    app->search_query = std::move(query);
    return visible_app_ids(*app);
  }
  std::vector<std::size_t> counts() {
    // The counts follow the order of the chips: All, Installed, Updates, Not installed and, when
    // an app is hidden, Hidden.
    std::vector<std::size_t> out;
    for (const FilterChip& chip : filter_chip_list(*app)) out.push_back(chip.count);
    return out;
  }
};

TEST_F(LibraryList, FilterRepair) {
  Settings settings;
  settings.filter = Filter::Hidden;
  // With nothing hidden there is no Hidden chip, so a stored Hidden filter would leave an empty
  // list with no chip selected.
  repair_filter(settings);
  EXPECT_EQ(settings.filter, Filter::All);
  settings.filter = Filter::Hidden;
  settings.hidden = {"app01"};
  repair_filter(settings);
  EXPECT_EQ(settings.filter, Filter::Hidden);
  settings.filter = Filter::Updates;
  settings.hidden.clear();
  // Only the Hidden filter depends on the hidden list; Updates stays even when no app is hidden.
  repair_filter(settings);
  EXPECT_EQ(settings.filter, Filter::Updates);
}

TEST_F(LibraryList, FiltersAndHiddenApps) {
  five_apps();
  app->settings.hidden = {"app02"};
  EXPECT_EQ(ids_with(Filter::All), (std::vector<std::string>{"app01", "app03", "app04", "app05"}));
  // app02 is installed too, but a hidden app is listed under the Hidden filter alone.
  EXPECT_EQ(ids_with(Filter::Installed), (std::vector<std::string>{"app03", "app04"}));
  EXPECT_EQ(ids_with(Filter::Updates), (std::vector<std::string>{"app03"}));
  // app05 counts as not installed because of its scan; a missing update check does not matter.
  EXPECT_EQ(ids_with(Filter::NotInstalled), (std::vector<std::string>{"app01", "app05"}));
  EXPECT_EQ(ids_with(Filter::Hidden), (std::vector<std::string>{"app02"}));
}

TEST_F(LibraryList, SearchByNameOrCategory) {
  five_apps();
  EXPECT_EQ(ids_with(Filter::All, "   "), ids_with(Filter::All)) << "white space alone is no search";
  // The search drops the outer spaces, ignores case and accepts part of a name.
  EXPECT_EQ(ids_with(Filter::All, "  VECT "), (std::vector<std::string>{"app02"}));
  // The row points to this profile app, so the changed category is searched at once.
  const_cast<model::ProfileApp&>(app_at(3)).category = "Étude tools";
  EXPECT_EQ(ids_with(Filter::All, "ÉTUDE"), (std::vector<std::string>{"app04"})) << "found by its category";
  EXPECT_TRUE(ids_with(Filter::All, "app01").empty()) << "the id is not searched";
  EXPECT_TRUE(ids_with(Filter::Updates, "photo").empty()) << "filter and search both hold";
}

TEST_F(LibraryList, ChipsCountWithoutTheSearch) {
  five_apps();
  app->search_query = "photo";
  const std::vector<FilterChip> chips = filter_chip_list(*app);
  ASSERT_EQ(chips.size(), 4u) << "no Hidden chip while nothing is hidden";
  EXPECT_EQ(chips[0].label, "All");
  EXPECT_EQ(chips[1].label, "Installed");
  EXPECT_EQ(chips[2].hover_text, "Installed apps with a newer version");
  EXPECT_TRUE(chips[2].warning_count);
  // Installed counts app02, app03 and app04, and not installed app01 and app05. With the search
  // "photo" applied, All would be 1 instead of 5.
  EXPECT_EQ(counts(), (std::vector<std::size_t>{5, 3, 1, 2}));
  app->settings.hidden = {"app03"};
  // Hiding app03 takes it out of All, Installed and Updates, whose chip stays with a count of 0,
  // and adds the fifth chip.
  EXPECT_EQ(counts(), (std::vector<std::size_t>{4, 2, 0, 2, 1}));
  EXPECT_EQ(filter_chip_list(*app).back().label, "Hidden Apps");
  // Without support for installs the chips about the installed state go away, which leaves All
  // and, as app03 is still hidden, Hidden.
  app->installs_supported = false;
  const std::vector<FilterChip> download_only = filter_chip_list(*app);
  ASSERT_EQ(download_only.size(), 2u) << "All, then Hidden";
  EXPECT_EQ(download_only[1].value, Filter::Hidden);
}

TEST_F(LibraryList, UpdateAllSkipsJobsHiddenAndEveryBlockedByte) {
  use_library(6);
  for (std::size_t i = 0; i < 6; ++i) set(i, RowOf(app_at(i)).found("2.0.0").at("1.0.0"));
  // Having a progress value at all marks a running job, even one with nothing done yet.
  row(1).progress = native::DownloadProgress{};
  app->settings.hidden = {"app03"};
  row(3).channel_builds = ChannelBuildState{{}, 1};
  row(4).channel_builds = ChannelBuildState{{}, 200};
  // Of six updates only the hidden one is left out of the count. Starting them all also skips the
  // running job and the two blocked rows, which leaves app01 and app06.
  EXPECT_EQ(library_update_count(*app), 5u) << "a running job still counts";
  EXPECT_EQ(update_all_ids(*app), (std::vector<std::string>{"app01", "app06"}));
  EXPECT_EQ(library_update_all_label(1), "Update 1 app");
  EXPECT_EQ(library_update_all_label(3), "Update all (3)");
  // The caption needs its width plus the gap, 42 + 8 = 50, and an exact fit is enough.
  EXPECT_TRUE(sort_caption_fits(50, 42, 8));
  EXPECT_FALSE(sort_caption_fits(49.5f, 42, 8));
}

TEST_F(LibraryList, CatalogProfileFollowsTheNavigationKey) {
  use_library(4, true);
  set(1, RowOf(app_at(1)).found("2.0.0").at("1.0.0"));
  app->settings.filter = Filter::Installed;  // no part under a catalog profile
  app->settings.sort = SortKey::Name;
  app->settings.sort_descending = true;
  // The Installed filter would have left app02 alone.
  EXPECT_EQ(visible_app_ids(*app).size(), 4u);
  app->settings.kesmark.selected_navigation = "updates";
  EXPECT_EQ(visible_app_ids(*app), (std::vector<std::string>{"app02"}));
}

}  // namespace
}  // namespace tolvane::ui
