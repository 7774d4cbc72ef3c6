// The card badges of built-in and repository products, and the seen timer on a clock the test
// moves: a second on screen, a gap over 0.25 s starting it again, and the views that time it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "ui/app/seen_key.h"
#include "ui/kes_navigation/card_badges_model.h"
#include "ui/kes_navigation/navigation_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;

// Checks which badges a product card shows and when a card counts as seen. The badge tests install
// a catalog, build the app from it and then edit the settings that card_badges_for reads. The
// timer tests come in two halves: seen_timer_eligible decides from the app's state whether a card
// may be timed, and advance_seen_timer keeps the times per card in a memory that the caller owns.
// Time is passed in as a number, so no test waits.
class CardBadgesModel : public AppTest {
 protected:
  static model::RepositoryProduct product(const std::string& id, const std::string& repository) {
    model::RepositoryProduct p = native::repository_product(id);
    p.repo_id = repository;
    return p;
  }
};

TEST_F(CardBadgesModel, BadgesOfRepositoryProducts) {
  model::RepositoryProduct core = product("alpha", "kesmark");
  model::RepositoryProduct listed = product("beta", "example");
  model::RepositoryProduct gone = product("gamma", "removed-repo");
  gone.delisted = true;
  gone.source.value = model::ProductSource::Unsupported{};
  listed.source.value = model::ProductSource::KesmarkChannel{"https://example.test/index.json"};
  core.source.value = model::ProductSource::KesmarkChannel{"https://example.test/index.json"};
  // The catalog has to be in place before make_app, which builds the three rows from it.
  ASSERT_TRUE(model::install_repository_catalog({core, listed, gone}));
  Settings settings = default_settings();
  // Gives the "example" repository an entry with a display name. "removed-repo" has none, so its
  // badge falls back to the bare id.
  settings.kesmark.repositories.push_back(testing::example_repository());
  LauncherApp app = make_app(settings);
  ASSERT_EQ(app.apps.size(), 3u);
  // Without its key in the seen set beta counts as new, which is the first flag of its expected
  // badges.
  app.settings.kesmark.seen_apps.erase(seen_key("beta"));

  EXPECT_EQ(card_badges_for(app, *find_app_row(app.apps, "alpha")), (CardBadges{}));
  EXPECT_EQ(card_badges_for(app, *find_app_row(app.apps, "beta")), (CardBadges{true, "Example", false, false}));
  EXPECT_EQ(card_badges_for(app, *find_app_row(app.apps, "gamma")), (CardBadges{false, "removed-repo", true, true}));
  // The language is shared by the whole process, so it is put back right after the check. The
  // repository name follows it without the app being rebuilt.
  set_language(*language_by_code("ar"));
  EXPECT_EQ(card_badges_for(app, *find_app_row(app.apps, "beta")).repository, "\u0645\u062B\u0627\u0644");
  set_language(kLanguages[0]);

  // Beta's key is still missing here, so this flag alone turns the badge off.
  app.settings.kesmark.seen_initialized = false;
  EXPECT_FALSE(card_badges_for(app, *find_app_row(app.apps, "beta")).is_new) << "no seen set, nothing is new";
}

TEST_F(CardBadgesModel, TimerRunsOnlyInTimedViewsWithNothingOpen) {
  LauncherApp app = make_app();
  struct Case {
    const char* view;
    bool eligible;
  };
  // "category:" counts even with no name after it, and the match is case-sensitive: "All" is not
  // "all".
  for (const Case& c : {Case{"all", true}, Case{"new", true}, Case{"category:", true}, Case{"category:Tools", true},
                        Case{"installed", false}, Case{"updates", false}, Case{"hidden", false}, Case{"All", false}}) {
    app.settings.kesmark.selected_navigation = c.view;
    EXPECT_EQ(seen_timer_eligible(app, true), c.eligible) << c.view;
  }
  // Back to a timed view, so that each refusal below has a single cause; the drawer is closed
  // again before the dialog opens.
  app.settings.kesmark.selected_navigation = "all";
  EXPECT_FALSE(seen_timer_eligible(app, false)) << "scrolled away";
  app.details_app = app.apps[0].id();
  EXPECT_FALSE(seen_timer_eligible(app, true)) << "drawer open";
  app.details_app.reset();
  app.dialog = dialog::About{};
  EXPECT_FALSE(seen_timer_eligible(app, true)) << "dialog open";
}

TEST(SeenTimer, OneSecondWithoutAGapLongerThanAQuarter) {
  SeenTimesMemory memory;
  // Frames every 0.2 s for a second: seen at 1.0.
  for (double t = 10.0; t < 10.95; t += 0.2)
    EXPECT_EQ(advance_seen_timer(memory, "k", true, t), SeenStep::Waiting) << t;
  // The loop's last call is at about 10.8. This one comes 0.2 s later and completes the second
  // that began at 10.0.
  EXPECT_EQ(advance_seen_timer(memory, "k", true, 11.0), SeenStep::Seen);

  // 0.9 s, then 0.3 s away, then another full second from the return.
  memory.clear();
  EXPECT_EQ(advance_seen_timer(memory, "k", true, 20.0), SeenStep::Waiting);
  // This call and the next both come more than 0.25 s after the one before, so each starts the
  // second again. Counted from 20.875 the card would be seen at 22.0; the loop expects Waiting
  // there, and 22.25 is one second after 21.25.
  EXPECT_EQ(advance_seen_timer(memory, "k", true, 20.875), SeenStep::Waiting);
  EXPECT_EQ(advance_seen_timer(memory, "k", true, 21.25), SeenStep::Waiting) << "the gap restarts the second";
  for (double t = 21.5; t < 22.1; t += 0.25)
    EXPECT_EQ(advance_seen_timer(memory, "k", true, t), SeenStep::Waiting) << t;
  EXPECT_EQ(advance_seen_timer(memory, "k", true, 22.25), SeenStep::Seen);

  // A gap of exactly 0.25 s keeps the second running.
  memory.clear();
  // Multiples of a quarter are exact in binary, so these gaps are exactly 0.25 with no rounding to
  // blur the limit.
  advance_seen_timer(memory, "k", true, 30.0);
  advance_seen_timer(memory, "k", true, 30.25);
  advance_seen_timer(memory, "k", true, 30.5);
  advance_seen_timer(memory, "k", true, 30.75);
  EXPECT_EQ(advance_seen_timer(memory, "k", true, 31.0), SeenStep::Seen);

  // A frame that does not time the card forgets it.
  advance_seen_timer(memory, "other", true, 40.0);
  EXPECT_EQ(advance_seen_timer(memory, "other", false, 40.1), SeenStep::Idle);
  EXPECT_EQ(memory.count("other"), 0u);
  EXPECT_EQ(advance_seen_timer(memory, "other", true, 40.2), SeenStep::Waiting);
  // Both stored times are 40.2: nothing of the start at 40.0 survived the untimed frame.
  EXPECT_EQ((memory.at("other")), (SeenTimes{40.2, 40.2}));
}

}  // namespace
}  // namespace tolvane::ui
