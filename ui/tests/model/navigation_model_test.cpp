// The navigation pane's rows over the built-in apps and small installed catalogs: fixed, category
// and hidden rows, counts under a search, markers of new apps and updates, and catalog order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_test_fixture.h"
#include "ui/app/frame_logic.h"
#include "ui/app/seen_key.h"
#include "ui/kes_navigation/navigation_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::installed_at;
using testing::release_with;

// Compares what the navigation functions derive from a launcher app with hand-written rows, ids
// and markers. Tests change the app's rows, settings, query or profile directly, then ask either
// the direct functions or library_facts, which hands out a shared result that is reused until its
// inputs change. After rows are edited behind facts already taken, rows_generation has to be
// raised. The language and the installed catalog are set without an app and so reach beyond one,
// which is why tests that switch the language set it back at their end.
struct Summary {
  std::string key;
  std::string label;
  std::size_t count;
  bool marked;
  friend bool operator==(const Summary&, const Summary&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Summary& s) {
    return out << s.key << " '" << s.label << "' " << s.count << (s.marked ? " marked" : "");
  }
};

// Leaves the icon out of the comparison, so tests that care about icons check them separately.
std::vector<Summary> summaries(const std::vector<NavigationRow>& rows) {
  std::vector<Summary> result;
  for (const NavigationRow& row : rows) result.push_back({row.key, row.label, row.count, row.marked});
  return result;
}

class Navigation : public AppTest {
 protected:
  // Returns void because ASSERT_NE leaves the function it stands in with a plain return. An
  // unknown id therefore ends this helper with a recorded failure, and the calling test goes on.
  static void set_installed(LauncherApp& app, const std::string& id, const std::string& installed,
                            const std::string& latest) {
    AppRow* row = find_app_row(app.apps, id);
    ASSERT_NE(row, nullptr);
    row->install_state_known = true;
    row->installed = installed_at(installed);
    // Equal versions make the app up to date, and a higher latest one makes it an update. The
    // check is replaced as a whole, so a second call for the same id overwrites the first.
    row->check = native::CheckFound{release_with(latest, {id + "-" + latest + "-windows-x64.msi"})};
  }

  // Starts from the stock product for the id and replaces only the two fields these tests depend
  // on: the order for sorting and the category for grouping.
  static model::RepositoryProduct product(const std::string& id, std::int32_t order, model::Localized category) {
    model::RepositoryProduct p = native::repository_product(id);
    p.order = order;
    p.category = std::move(category);
    return p;
  }
};

TEST_F(Navigation, BuiltInAppsGiveTheFixedRowsAndOneRowPerCategoryInByteOrder) {
  LauncherApp app = make_app();
  const std::vector<NavigationRow> rows = navigation_categories(app);
  const std::vector<Summary> expected = {
      {"all", "All apps", 15, false},
      {"installed", "Installed", 0, false},
      {"updates", "Updates available", 0, false},
      {"new", "New", 0, false},
      {"category:Creative Studio", "Creative Studio", 9, false},
      {"category:Engineering", "Engineering", 1, false},
      {"category:Platform", "Platform", 0, false},  // only the launcher's own entry has it
      {"category:Productivity", "Productivity", 4, false},
      {"category:Security", "Security", 1, false},
  };
  // The category counts add up to the "all" row: 9 + 1 + 0 + 4 + 1 = 15. Byte order puts
  // "Platform" before "Productivity" because "l" sorts before "r".
  EXPECT_EQ(summaries(rows), expected);
  // Only the fixed rows carry an icon; category rows leave it empty.
  const std::vector<std::string> icons = {"▦", "✓", "↻", "✦", "", "", "", "", ""};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].icon, icons[i]) << rows[i].key;
}

TEST_F(Navigation, CountsAndMarkersFollowStatesHiddenAppsNewAppsAndTheSearch) {
  LauncherApp app = make_app();
  set_installed(app, "photo", "1.0.0", "2.0.0");  // update available
  set_installed(app, "sheet", "1.0.0", "1.0.0");  // up to date
  set_installed(app, "film", "1.0.0", "2.0.0");
  app.settings.hidden = {"film", "audio"};  // a hidden update counts nowhere but "hidden"
  // Removing the key from the seen set is what makes an app new.
  app.settings.kesmark.seen_apps.erase(seen_key("cad"));

  // Both hidden apps belong to Creative Studio, so it falls from 9 to 7 and "all" from 15 to 13.
  // "Installed" keeps photo and sheet but not film. Creative Studio stays unmarked although photo
  // has an update, while Engineering is marked for the new app cad: a category's marker follows
  // new apps, not updates.
  std::vector<Summary> expected = {
      {"all", "All apps", 13, true},
      {"installed", "Installed", 2, false},
      {"updates", "Updates available", 1, true},
      {"new", "New", 1, true},
      {"category:Creative Studio", "Creative Studio", 7, false},
      {"category:Engineering", "Engineering", 1, true},
      {"category:Platform", "Platform", 0, false},
      {"category:Productivity", "Productivity", 4, false},
      {"category:Security", "Security", 1, false},
      {"hidden", "Hidden", 2, false},
  };
  EXPECT_EQ(summaries(navigation_categories(app)), expected);
  EXPECT_EQ(navigation_categories(app).back().icon, "◌");

  // Only the apps the search matches count, the hidden row's included.
  app.search_query = "video";  // film and motion
  // Of the two matches film is hidden, so it counts only under "hidden", and motion gives the 1 in
  // "all" and in Creative Studio. Rows with a count of 0 stay in the list, so the pane keeps its
  // shape while the user types.
  expected = {
      {"all", "All apps", 1, false},
      {"installed", "Installed", 0, false},
      {"updates", "Updates available", 0, false},
      {"new", "New", 0, false},
      {"category:Creative Studio", "Creative Studio", 1, false},
      {"category:Engineering", "Engineering", 0, false},
      {"category:Platform", "Platform", 0, false},
      {"category:Productivity", "Productivity", 0, false},
      {"category:Security", "Security", 0, false},
      {"hidden", "Hidden", 1, false},
  };
  EXPECT_EQ(summaries(navigation_categories(app)), expected);

  // A search that finds nothing: every count 0 and no markers.
  app.search_query = "qqqqxzzzv";
  for (const NavigationRow& row : navigation_categories(app)) {
    EXPECT_EQ(row.count, 0U) << row.key;
    EXPECT_FALSE(row.marked) << row.key;
  }

  // Before the seen set was first filled no app is new; the updates row still asks for attention.
  app.search_query.clear();
  app.settings.kesmark.seen_initialized = false;
  EXPECT_FALSE(is_unseen_app(app, "cad"));
  for (const NavigationRow& row : navigation_categories(app)) {
    // With no new apps left, "all" loses its marker even though photo's update remains, so that
    // marker too stands for new apps only.
    EXPECT_EQ(row.marked, row.key == "updates") << row.key;
    if (row.key == "new") {
      EXPECT_EQ(row.count, 0U);
    }
  }
}

TEST_F(Navigation, KeysOfOneRow) {
  LauncherApp app = make_app();
  // Installed, outdated and unseen at once, photo qualifies for each fixed row, so in the table
  // only the key and the hidden flag decide.
  set_installed(app, "photo", "1.0.0", "2.0.0");
  app.settings.kesmark.seen_apps.erase(seen_key("photo"));
  const AppRow& photo = *find_app_row(app.apps, "photo");
  struct Case {
    const char* key;
    bool hidden;
    bool member;
  };
  // A key that is neither a fixed one nor a category behaves like "all". Category names must match
  // in full: "category:Creative" does not take in Creative Studio. Hiding the app removes it from
  // every row except "hidden".
  const std::vector<Case> cases = {
      {"all", false, true},
      {"anything else", false, true},
      {"installed", false, true},
      {"updates", false, true},
      {"new", false, true},
      {"category:Creative Studio", false, true},
      {"category:Creative", false, false},
      {"category:Productivity", false, false},
      {"hidden", false, false},
      {"all", true, false},
      {"installed", true, false},
      {"updates", true, false},
      {"new", true, false},
      {"category:Creative Studio", true, false},
      {"hidden", true, true},
  };
  for (const Case& c : cases) {
    // Starts each case from an empty hidden set, so that no case depends on the one before it.
    app.settings.hidden.clear();
    if (c.hidden) app.settings.hidden.insert("photo");
    EXPECT_EQ(app_in_category(app, photo, c.key), c.member) << c.key << (c.hidden ? " hidden" : "");
  }
}

TEST_F(Navigation, CatalogCategoriesMergeByEnglishTextAndShowArabicNames) {
  // The catalog goes in before make_app, so the app's rows come from it and not from the built-in
  // profile. Alpha and beta share the English name but differ in Arabic, which shows whose label
  // the merged row takes.
  ASSERT_TRUE(
      model::install_repository_catalog({product("alpha", 2, {"Tools", "أدوات"}), product("beta", 1, {"Tools", "عدة"}),
                                         product("gamma", 3, {"Games", "ألعاب"})}));
  LauncherApp app = make_app();
  set_language(*language_by_code("ar"));
  std::vector<std::string> categories;
  for (const NavigationRow& row : navigation_categories(app)) {
    if (row.key.rfind("category:", 0) == 0) categories.push_back(row.key + "=" + row.label);
  }
  // The first app's label wins; the keys stay English and sort by bytes.
  ASSERT_EQ(categories.size(), 3U);
  // The label of Tools is alpha's although beta has the lower order, so the order number does not
  // choose the label.
  EXPECT_EQ(categories[0], "category:Games=ألعاب");
  EXPECT_EQ(categories[1], "category:Platform=المنصة");  // the launcher's own entry
  EXPECT_EQ(categories[2], "category:Tools=أدوات");

  // Without a catalog product the profile's category goes through the translation lookup.
  EXPECT_EQ(navigation_group("unknown", "Productivity"),
            (std::pair<std::string, std::string>{"Productivity", "الإنتاجية"}));
  // The other languages translate the catalog's English name.
  set_language(*language_by_code("de"));
  // A product found in the catalog overrides the category passed in, which is why "whatever" never
  // shows up. Games stays in English here, as a name without a German translation does.
  EXPECT_EQ(navigation_group("alpha", "whatever"), (std::pair<std::string, std::string>{"Tools", "Werkzeuge"}));
  EXPECT_EQ(navigation_group("gamma", "whatever"), (std::pair<std::string, std::string>{"Games", "Games"}));
  set_language(kLanguages[0]);
}

TEST_F(Navigation, BuiltInCategoriesSpeakTheInterfaceLanguage) {
  const LauncherApp app = make_app();
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"de", {"Creative Studio", "Technik", "Plattform", "Produktivität", "Sicherheit"}},
      {"ja", {"Creative Studio", "エンジニアリング", "プラットフォーム", "生産性", "セキュリティ"}},
      {"en", {"Creative Studio", "Engineering", "Platform", "Productivity", "Security"}},
  };
  for (const auto& [code, expected] : cases) {
    set_language(*language_by_code(code));
    std::vector<std::string> labels;
    // The rows are asked for again after each switch from the same constant app: labels are made
    // for the current language at the time of the call.
    for (const NavigationRow& row : navigation_categories(app)) {
      if (row.key.rfind("category:", 0) == 0) labels.push_back(row.label);
    }
    EXPECT_EQ(labels, expected) << code;
  }
  // The language is not part of the app, so it has to be put back for whatever runs next.
  set_language(kLanguages[0]);
}

TEST_F(Navigation, AppsOfAKeyInCatalogOrderThenRowOrder) {
  ASSERT_TRUE(model::install_repository_catalog({product("alpha", 5, {"Tools", "أدوات"}),
                                                 product("beta", 1, {"Tools", "أدوات"}),
                                                 product("gamma", 1, {"Games", "ألعاب"})}));
  LauncherApp app = make_app();
  // Stray has a category in its profile entry but no product in the catalog, so it has no order
  // number to sort by.
  static const model::ProfileApp stray{"stray", "Stray", "Tools", "", {}, {}, {}, {}, {}, 0};
  app.apps.insert(app.apps.begin(), new_app_row(model::active_profile(), stray));  // no catalog product: sorts last

  const std::vector<std::string> everything = {"stray", "alpha", "beta", "gamma"};
  // Beta and gamma tie at order 1 and keep their row order, alpha follows with 5, and stray comes
  // last although its row is the first.
  EXPECT_EQ(apps_in_category(app, "all", everything), (std::vector<std::string>{"beta", "gamma", "alpha", "stray"}));
  // The id list only filters: gamma still comes before alpha by order, not by its place in the
  // list, and beta is left out because it is not listed.
  EXPECT_EQ(apps_in_category(app, "all", {"gamma", "stray", "alpha"}),
            (std::vector<std::string>{"gamma", "alpha", "stray"}));
  EXPECT_EQ(apps_in_category(app, "category:Tools", everything), (std::vector<std::string>{"beta", "alpha", "stray"}));
  EXPECT_TRUE(apps_in_category(app, "all", {}).empty());
  // Ids alone give nothing; each needs a row in the app.
  app.apps.clear();
  EXPECT_TRUE(apps_in_category(app, "all", everything).empty());
}

TEST_F(Navigation, FactsAreKeptWhileTheirStateLastsAndMadeAgainForEachChange) {
  LauncherApp app = make_app();
  set_installed(app, "photo", "1.0.0", "2.0.0");
  const std::shared_ptr<const LibraryFacts> first = library_facts(app);
  // Compares pointers, not contents: an equal but newly built object would fail here.
  EXPECT_EQ(library_facts(app), first) << "a second view of the same frame borrows the same facts";
  EXPECT_EQ(first->categories, navigation_categories(app));
  EXPECT_EQ(*apps_in_category(*first, "updates"), (std::vector<std::string>{"photo"}));

  struct Change {
    const char* what;
    std::function<void(LauncherApp&)> make;
    bool query_only = false;  // the rows' facts do not depend on the query: a keystroke keeps them
  };
  // The changes pile up on one app, so their order matters: clearing the query changes something
  // only because it was typed before, and showing the app again needs it hidden first. An entry
  // that left the state as it was would keep the same facts and fail the check for new ones.
  const std::vector<Change> changes = {
      {"query typed", [](LauncherApp& a) { a.search_query = "video"; }, true},
      {"query cleared", [](LauncherApp& a) { a.search_query.clear(); }, true},
      {"app hidden", [](LauncherApp& a) { a.settings.hidden.insert("sheet"); }},
      {"app shown again", [](LauncherApp& a) { a.settings.hidden.clear(); }},
      {"app unseen", [](LauncherApp& a) { a.settings.kesmark.seen_apps.erase(seen_key("cad")); }},
      {"seen set not filled", [](LauncherApp& a) { a.settings.kesmark.seen_initialized = false; }},
      {"language", [](LauncherApp&) { set_language(*language_by_code("de")); }},
      {"row changed by events",
       [](LauncherApp& a) {
         set_installed(a, "sheet", "1.0.0", "1.0.0");
         // The row was edited in place, so the counter is raised to tell the facts that it
         // changed.
         ++a.rows_generation;
       }},
      {"installs unsupported", [](LauncherApp& a) { a.installs_supported = false; }},
  };
  std::shared_ptr<const LibraryFacts> before = first;
  // Copies the contents now, because holding the pointer alone could not reveal whether later
  // calls rewrote the same object.
  const std::vector<NavigationRow> first_rows = first->categories;
  const std::vector<unsigned char> first_matched = first->matched;
  for (const Change& change : changes) {
    change.make(app);
    const std::shared_ptr<const LibraryFacts> now = library_facts(app);
    EXPECT_NE(now, before) << change.what;
    EXPECT_EQ(now->categories, navigation_categories(app)) << change.what;
    EXPECT_EQ(library_facts(app), now) << change.what;
    // A keystroke must carry the "all" part over from the previous facts, while every other
    // change, even that of the language, has to make it anew.
    EXPECT_EQ(now->all == before->all, change.query_only) << change.what;
    for (const char* key : {"all", "installed", "updates", "new", "hidden", "category:Productivity"}) {
      // The shared facts and the direct function must agree for each key; the direct one gets the
      // search's matched ids as its filter.
      EXPECT_EQ(*apps_in_category(*now, key),
                apps_in_category(app, key, app.app_search.keywords(model::active_profile(), app.search_query)))
          << change.what << " " << key;
    }
    // Moves on so that the next change is compared with the facts just before it, not with the
    // first ones.
    before = now;
  }
  set_language(kLanguages[0]);
  // Facts a view still holds stay whole after newer ones replaced them.
  EXPECT_EQ(first->categories, first_rows);
  EXPECT_EQ(first->matched, first_matched);
}

// The search's places in the profile guide the facts to the matched rows; rows in another order,
// or an id listed twice, still mark the first row of each id found and nothing else.
TEST_F(Navigation, MatchedRowsAreTheFirstOfEachIdFoundWhateverTheRowsOrder) {
  LauncherApp app = make_app();
  // Works out the marks the slow way, by looking up each matched id. The lambda reads the app by
  // reference, so each call sees the current rows and query. Subtracting the start of the vector
  // turns the found row's address into its index.
  const auto expected = [&] {
    std::vector<unsigned char> marked(app.apps.size(), 0);
    for (const std::string& id : app.app_search.keywords(model::active_profile(), app.search_query)) {
      if (const AppRow* row = find_app_row(app.apps, id)) marked[row - app.apps.data()] = 1;
    }
    return marked;
  };
  // The last order overwrites row 0 with a copy of row 3. With the empty query, which matches
  // every app, index 0 is marked and index 3 is not, and the id that lost its row marks nothing.
  const struct {
    const char* what;
    std::function<void(std::vector<AppRow>&)> arrange;
  } orders[] = {
      {"profile order", [](std::vector<AppRow>&) {}},
      {"reversed", [](std::vector<AppRow>& rows) { std::reverse(rows.begin(), rows.end()); }},
      {"first row listed again at the end", [](std::vector<AppRow>& rows) { rows.push_back(rows.front()); }},
      {"a row listed again before its own place", [](std::vector<AppRow>& rows) { rows[0] = rows[3]; }},
  };
  const std::vector<AppRow> profile_rows = app.apps;
  for (const auto& order : orders) {
    // Goes back to the profile's rows first, so that each arrangement starts from the same order.
    app.apps = profile_rows;
    order.arrange(app.apps);
    // The vector was replaced without the frame logic, so the counter is raised by hand to keep
    // facts of the previous order from being reused.
    ++app.rows_generation;
    for (const char* query : {"", "p", "photo", "sheet", "zzz"}) {
      app.search_query = query;
      EXPECT_EQ(library_facts(app)->matched, expected()) << order.what << ", \"" << query << '"';
    }
  }
}

TEST_F(Navigation, AFrameKeepsTheProfileItTookWhileAnotherThreadInstallsACatalog) {
  LauncherApp app = make_app();
  // Holding the snapshot keeps the old profile alive after the catalog replaces it as the active
  // one.
  const model::ProfileSnapshot taken = app.profile;
  const std::shared_ptr<const LibraryFacts> before = library_facts(app);
  // The refresh thread installs a catalog between two reads of one frame.
  std::thread refresh([] {
    ASSERT_TRUE(model::install_repository_catalog({product("alpha", 1, {"Tools", "أدوات"})}));
  });
  // Joining at once fixes the order: the install is complete before the next read, so the test
  // never depends on timing.
  refresh.join();
  // Stops here if the active profile did not change, since the checks below would then prove
  // nothing.
  ASSERT_NE(model::active_profile(), taken);
  // The rest of the frame reads what it took: the same facts, matches over the same apps.
  EXPECT_EQ(app.profile, taken);
  // The facts go by the app's own snapshot, not by the active profile, so an install elsewhere
  // does not renew them in the middle of a frame.
  EXPECT_EQ(library_facts(app), before);
  const std::shared_ptr<const AppSearch::Matches> matches = app.app_search.shared_matches(app.profile, "");
  EXPECT_EQ(matches->profile, taken);
  EXPECT_EQ(matches->places.size(), taken->apps.size());
  // The next frame's snapshot is the new catalog's, and the search follows it.
  app.profile = model::active_profile();
  EXPECT_EQ(app.app_search.keywords(app.profile, ""), std::vector<std::string>{"alpha"});
  // The old snapshot still has all its built-in apps: installing a catalog makes a new profile and
  // leaves the old one untouched.
  EXPECT_EQ(taken->apps.size(), model::builtin_profile().apps.size());
}

TEST_F(Navigation, FactsFollowTheRowsTheFrameLogicChanges) {
  LauncherApp app = make_app();
  FrameEnvironment frame;
  frame.system_language = &kLanguages[0];
  // Fetches the facts anew on each call, so it sees what the last frame changed. A missing key
  // gives 0 as well, and size_t{0} keeps both return types equal, as the deduced lambda type
  // requires.
  const auto count_of = [&](std::string_view key) {
    const std::shared_ptr<const LibraryFacts> facts = library_facts(app);
    for (const NavigationRow& row : facts->categories) {
      if (row.key == key) return row.count;
    }
    return std::size_t{0};
  };
  // Runs one frame before the facts are kept for comparison, so that any first-frame changes are
  // already behind them.
  update_frame(app, frame, {});
  EXPECT_EQ(count_of("installed"), 0U);
  const std::shared_ptr<const LibraryFacts> quiet = library_facts(app);
  update_frame(app, frame, {});
  EXPECT_EQ(library_facts(app), quiet) << "a frame without events keeps the facts";

  model::InstalledApp installed;
  installed.version = model::parse_version("1.0.0");
  // Pushed events wait in the backend, and the rows change only when the next update_frame takes
  // them in. No counter is raised here, so the count of 1 shows that the frame logic renews the
  // facts itself.
  backend->push(native::event::InstalledChanged{"sheet", std::move(installed)});
  backend->push(native::event::AppCheck{native::CheckFound{release_with("1.0.0", {"sheet-1.0.0-windows-x64.msi"})},
                                        "sheet", false});
  update_frame(app, frame, {});
  EXPECT_EQ(count_of("installed"), 1U);
}

}  // namespace
}  // namespace tolvane::ui
