// Building the application state: backend facts, rows, language and fonts, the unsigned-channel
// switch, first-run seen marking; the seen key, the repository-list comparison and the defaults.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "feed/repository_list.h"
#include "ui/app/seen_key.h"
#include "ui/app/sent_repositories.h"
#include "ui/settings/kes_settings.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;

class Construction : public AppTest {};

TEST_F(Construction, TakesTheBackendsFactsAndOneFreshRowPerApp) {
  auto recording = std::make_unique<testsupport::RecordingBackend>();
  // The facts are filled in before the move, because the app is built from them and owns the
  // backend afterwards.
  recording->facts = {"Show in Files", true, true};
  recording->platform = {2, 2};
  LauncherApp app = new_launcher_app(std::move(recording), default_settings(), no_environment());

  EXPECT_EQ(app.reveal_label, "Show in Files");
  EXPECT_TRUE(app.installs_supported);
  EXPECT_TRUE(app.self_update_supported);
  EXPECT_EQ(app.platform_os, 2);
  EXPECT_EQ(app.platform_arch, 2);

  const auto& profile_apps = model::active_profile()->apps;
  ASSERT_EQ(app.apps.size(), profile_apps.size());
  for (std::size_t i = 0; i < profile_apps.size(); ++i) {
    const AppRow& row = app.apps[i];
    // A row points into the active profile's own list instead of holding a copy, so the addresses
    // must match and not just the ids.
    EXPECT_EQ(row.app, &profile_apps[i]);
    EXPECT_FALSE(row.check || row.progress || row.installed || row.channel_builds) << row.id();
    EXPECT_FALSE(row.partial_download.present || row.install_state_known || row.installer_kept) << row.id();
    EXPECT_EQ(row.check_status, kCheckStatusUnknown);
  }
  EXPECT_EQ(app.worst_status, 255);
  EXPECT_TRUE(app.focused);
  EXPECT_FALSE(app.started || app.refresh_running || app.quit_requested || app.dialog);
  // Building the app by itself must not leave any events waiting in the backend.
  EXPECT_TRUE(app.backend->take_events().empty());
}

TEST_F(Construction, LanguageAndCjkFace) {
  struct Case {
    const char* stored;
    const char* system;
    bool face_found;
    std::optional<std::string> asked;  // the language the CJK face was looked for
    std::optional<std::string> font_language;
  };
  // A stored language the catalog knows wins over the system's, so "de" on a Japanese system looks
  // for no CJK face. "auto" and the unknown "xx-YY" follow the system, and "zh-cn" finds zh-CN
  // despite its case. A face that was looked for but not found leaves font_language empty.
  const std::vector<Case> cases = {
      {"auto", "en", true, std::nullopt, std::nullopt},
      {"de", "ja", true, std::nullopt, std::nullopt},
      {"auto", "ja", true, "ja", "ja"},
      {"auto", "ja", false, "ja", std::nullopt},
      {"xx-YY", "zh-CN", true, "zh-CN", "zh-CN"},
      {"zh-cn", "en", false, "zh-CN", std::nullopt},
      {"ja", "de", true, "ja", "ja"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> asked;
    // Collects the argument of each call, so the test can tell one call with null from no call at
    // all.
    std::vector<const LanguageCatalog*> installed_with;
    LauncherSetup setup = no_environment();
    // The lambda below returns this reference, so it has to name a catalog entry that outlives the
    // app, not a local copy.
    const LanguageCatalog& system = *language_by_code(c.system);
    setup.system_language = [&system]() -> const LanguageCatalog& { return system; };
    setup.load_cjk_face = [&](const LanguageCatalog& language) {
      asked = std::string(language.code);
      return c.face_found;
    };
    setup.install_fonts = [&](const LanguageCatalog* cjk) { installed_with.push_back(cjk); };
    Settings settings = default_settings();
    settings.language = c.stored;
    // The setup's lambdas write to locals of this loop pass, and those are read after construction
    // has run them.
    const LauncherApp app = make_app(settings, setup);

    const std::string name = std::string(c.stored) + " on " + c.system;
    EXPECT_EQ(asked, c.asked) << name;
    ASSERT_EQ(installed_with.size(), 1u) << name;
    // The fonts are installed with the very language the app remembers, null included.
    EXPECT_EQ(installed_with.front(), app.font_language) << name;
    EXPECT_EQ(app.font_language ? std::optional<std::string>(app.font_language->code) : std::nullopt, c.font_language)
        << name;
  }
}

TEST_F(Construction, UnsignedTestChannelOnlyForExactlyOne) {
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {"1", true}, {"1 ", false}, {" 1", false}, {"01", false}, {"true", false}, {"", false}, {std::nullopt, false}};
  for (const auto& [value, expected] : cases) {
    LauncherSetup setup = no_environment();
    // The lambda takes its own copy of the value, and other variable names read as unset.
    setup.environment = [value = value](std::string_view name) {
      return name == "TOLVANE_ALLOW_UNSIGNED" ? value : std::nullopt;
    };
    EXPECT_EQ(make_app(default_settings(), setup).unsigned_test_channel, expected) << value.value_or("(unset)");
  }
}

TEST_F(Construction, FirstRunMarksTheCurrentAppsAsSeen) {
  LauncherApp first = make_app();
  const KesSettings& kes = first.settings.kesmark;
  EXPECT_TRUE(kes.seen_initialized);
  // On the first run the apps that already exist are stored as seen, so they are not presented as
  // new.
  ASSERT_EQ(kes.seen_apps.size(), model::active_profile()->apps.size());
  EXPECT_TRUE(kes.seen_apps.contains("kesmark:photo"));
  EXPECT_TRUE(kes.seen_apps.contains("kesmark:ostrel"));

  // A second start with the saved settings changes nothing.
  const Settings saved = first.settings;
  // Compares the whole settings, so a second start may not alter any other field either.
  EXPECT_EQ(make_app(saved).settings, saved);

  // Once initialised, apps missing from the set stay unseen.
  Settings later = default_settings();
  // With the flag set the stored set is taken as it is. Filling it again would hide apps that were
  // added since the last start.
  later.kesmark.seen_initialized = true;
  later.kesmark.seen_apps = {"kesmark:photo"};
  EXPECT_EQ(make_app(later).settings.kesmark.seen_apps, (std::set<std::string>{"kesmark:photo"}));
}

TEST_F(Construction, FeedModeMarksNothing) {
  // Must come before make_app, which builds its rows from the profile that is active at that
  // moment.
  use_feed_mode();
  const LauncherApp app = make_app();
  EXPECT_FALSE(app.settings.kesmark.seen_initialized);
  EXPECT_TRUE(app.settings.kesmark.seen_apps.empty());
  EXPECT_EQ(app.apps.size(), testing::feed_mode_profile().apps.size());
}

TEST_F(Construction, SeenKeyNamesTheProductsRepository) {
  EXPECT_EQ(seen_key("photo"), "kesmark:photo");
  // An id that no product has falls back to the built-in repository's prefix.
  EXPECT_EQ(seen_key("not-a-product"), "kesmark:not-a-product");
  // The installed catalog now holds quill alone, whose repository is "example"; photo then takes
  // the fallback, which gives the same key as before.
  ASSERT_TRUE(model::install_repository_catalog({native::repository_product("quill")}));
  EXPECT_EQ(seen_key("quill"), "example:quill");
  EXPECT_EQ(seen_key("photo"), "kesmark:photo");  // no longer a product of the installed catalog
}

TEST(RepositoryComparison, OnlyWhatTheBackendIsToldCounts) {
  feed::RepositoryConfig user;
  user.id = "example";
  user.name = {"Example", "مثال"};
  user.url = "https://example.test/repo.json";
  // 43 characters and one "=" are 44 characters of base64, the length of a 32-byte key.
  user.public_key = std::string(43, 'A') + "=";
  const std::vector<feed::RepositoryConfig> base = {feed::default_repository(), user};

  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*change)(std::vector<feed::RepositoryConfig>&);
    bool equal;
  };
  const std::vector<Case> cases = {
      {"nothing", [](auto&) {}, true},
      {"name", [](auto& l) { l[1].name.en = "Renamed"; }, true},
      {"status", [](auto& l) { l[1].status = feed::RepositoryStatus::Expired; }, true},
      {"count, time, conflicts",
       [](auto& l) {
         // These are results of a refresh. If they counted, storing a refresh would look like an
         // edit of the list by the user.
         l[0].product_count = 9;
         l[0].last_refresh = 5;
         l[0].conflicts = {"x (y)"};
       },
       true},
      {"enabled", [](auto& l) { l[1].enabled = false; }, false},
      {"url", [](auto& l) { l[1].url += "x"; }, false},
      {"public key", [](auto& l) { l[1].public_key[0] = 'B'; }, false},
      {"id", [](auto& l) { l[1].id = "other"; }, false},
      {"order", [](auto& l) { std::swap(l[0], l[1]); }, false},
      {"one removed", [](auto& l) { l.pop_back(); }, false},
      {"one added", [](auto& l) { l.push_back(l[1]); }, false},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps one change from adding to the next.
    std::vector<feed::RepositoryConfig> changed = base;
    c.change(changed);
    EXPECT_EQ(same_sent_form(base, changed), c.equal) << c.name;
  }

  const std::vector<SentRepository> form = sent_repository_form(base);
  ASSERT_EQ(form.size(), 2u);
  // The form holds the id, the address, the key and the enabled switch; the fields that may differ
  // above are absent from it.
  EXPECT_EQ(form[1], (SentRepository{user.id, user.url, user.public_key, true}));
  // Position by position over the first list; a shorter second list never compares equal.
  EXPECT_TRUE(repositories_equal({form[0]}, form));
  // The first list has two entries and the second one, so there is no partner for the last
  // position.
  EXPECT_FALSE(repositories_equal(form, {form[0]}));
}

TEST(SettingsDefaults, AsTheApplicationExpectsThem) {
  const Settings s = default_settings();
  EXPECT_EQ(s.view, ViewMode::Grid);
  EXPECT_EQ(s.filter, Filter::All);
  EXPECT_EQ(s.sort, SortKey::Suite);
  EXPECT_FALSE(s.sort_descending);
  EXPECT_EQ(s.theme, ThemeChoice::System);
  EXPECT_EQ(s.language, "auto");
  EXPECT_TRUE(s.close_to_tray && s.show_on_current_desktop && s.notify);
  EXPECT_EQ(s.check_every, CheckEvery::Hour);
  EXPECT_FALSE(s.auto_update || s.prereleases || s.last_check);
  // None of these collections may start with entries, or a new user would find choices already
  // made.
  EXPECT_TRUE(s.preferred_kinds.empty() && s.dismissed_notices.empty() && s.notified.empty() && s.hidden.empty());
  EXPECT_EQ(s.kesmark, default_kes_settings());

  const KesSettings k = default_kes_settings();
  EXPECT_EQ(k.automatic_checks, AutoCheck::Daily);
  EXPECT_FALSE(k.keep_installers || k.reduce_motion || k.seen_initialized);
  // The built-in repository is present from the start, so a new installation has a source of apps.
  EXPECT_EQ(k.repositories, std::vector<feed::RepositoryConfig>{feed::default_repository()});
  EXPECT_TRUE(k.navigation_visible);
  EXPECT_EQ(k.navigation_width, 230);
  EXPECT_EQ(k.selected_navigation, "all");
  EXPECT_TRUE(k.seen_apps.empty());
}

}  // namespace
}  // namespace tolvane::ui
