// The repository list and the add-repository window in headless frames.

#include <gtest/gtest.h>

#include "feed/repository_list.h"
#include "pages_frame_fixture.h"
#include "ui/kes_repositories/add_repository_model.h"
#include "ui/kes_repositories/repository_list.h"

namespace tolvane::ui {
namespace {

using testing::PagesFrame;

// Builds an entry from the shared example, varying id, both names and URL with the argument. Two
// calls with the same id give equal entries, which the refused-duplicate test relies on. The first
// name is the English one, the second the Arabic.
feed::RepositoryConfig user(const std::string& id) {
  feed::RepositoryConfig entry = testing::example_repository();
  entry.id = id;
  entry.name = {"Repo " + id, "\u0645\u0633\u062a\u0648\u062f\u0639 " + id};
  entry.url = "https://repo.example/" + id + ".json";
  return entry;
}

class RepositoryFrames : public PagesFrame {};

TEST_F(RepositoryFrames, TheCoreBoxAloneHasEveryControlDisabled) {
  LauncherApp app = make_app();
  const auto draw = [&](Ui& ui) { repositories_section(ui, app); };
  h.frame(draw);
  EXPECT_TRUE(shown("Core"));
  EXPECT_TRUE(shown("Never refreshed \u00b7 Offline"));
  // enabled() is also false when no widget matches, so the checks above are what prove the Core
  // box was drawn.
  EXPECT_FALSE(enabled("enabled"));
  EXPECT_FALSE(enabled("Move repository up"));
  EXPECT_FALSE(enabled("Move repository down"));
  EXPECT_FALSE(enabled("Remove"));
  EXPECT_TRUE(enabled("Add repository\u2026"));
}

TEST_F(RepositoryFrames, MovesRemovalAndSwitchChangeTheStoredList) {
  LauncherApp app = make_app();
  // A reference into the app's settings, so clicks show up here directly. Core already holds index
  // 0, which puts "one" at 1 and "two" at 2.
  auto& list = app.settings.kesmark.repositories;
  list.push_back(user("one"));
  list.push_back(user("two"));
  list.back().conflicts = {"quill (one)", "ink (one)"};
  const auto draw = [&](Ui& ui) { repositories_section(ui, app); };
  h.frame(draw);
  EXPECT_TRUE(shown("quill (one), ink (one)"));
  EXPECT_TRUE(shown("Product conflicts \u2014 an earlier repository takes priority:"));

  // The last box's up button: the second "Move repository up" of the frame.
  const auto nth_label = [&](std::string_view label, int n) {
    // n counts matches from zero and drops only when the label matches: n = 2 passes over two
    // boxes and returns the third. The record is returned by value, so it outlives the frame's
    // log.
    for (const WidgetRecord& r : h.log().records()) {
      if (r.label == label && n-- == 0) return r;
    }
    // ASSERT macros need a void function, so a miss is recorded here and an empty record returned.
    ADD_FAILURE() << label;
    return WidgetRecord{};
  };
  // Box 1 cannot move up because Core sits above it, and box 2 is last, so it cannot move down.
  EXPECT_FALSE(nth_label("Move repository up", 1).enabled);
  EXPECT_TRUE(nth_label("Move repository down", 1).enabled);
  EXPECT_TRUE(nth_label("Move repository up", 2).enabled);
  EXPECT_FALSE(nth_label("Move repository down", 2).enabled);
  h.click(nth_label("Move repository up", 2).rect, draw);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].id, "two");
  EXPECT_EQ(list[2].id, "one");

  // Redraws so the log reflects the new order Core, two, one before positions are looked up again.
  h.frame(draw);
  const auto nth_id = [&](std::string_view id, int n) {
    for (const WidgetRecord& r : h.log().records()) {
      if (r.id == id && n-- == 0) return r;
    }
    ADD_FAILURE() << id;
    return WidgetRecord{};
  };
  // Index 2 is now "one", so the switch must turn off that entry.
  h.click(nth_id("enabled", 2).rect, draw);
  EXPECT_FALSE(list[2].enabled);
  h.frame(draw);
  // Index 1 is "two"; removing it leaves Core and "one".
  h.click(nth_id("Remove", 1).rect, draw);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, "one");
}

TEST_F(RepositoryFrames, AddRepositoryOpensAFreshWindow) {
  LauncherApp app = make_app();
  // A closed window with leftover text differs from a fresh state in two fields, so the final
  // comparison fails if the button merely reopens it.
  AddRepositoryState old = fresh_add_repository_state();
  old.open = false;
  old.url = "left over";
  app.memory.add_repository = old;
  const auto draw = [&](Ui& ui) { repositories_section(ui, app); };
  click("Add repository\u2026", draw);
  ASSERT_TRUE(app.memory.add_repository);
  EXPECT_EQ(*app.memory.add_repository, fresh_add_repository_state());
}

TEST_F(RepositoryFrames, WindowRunsFromInputThroughResultToAdded) {
  LauncherApp app = make_app();
  AddRepositoryState state = fresh_add_repository_state();
  // The state is captured by reference, so edits made between frames appear in the next one.
  const auto draw = [&](Ui& ui) { add_repository_window(ui, app, state, false); };
  h.frame(draw);
  EXPECT_FALSE(enabled("Fetch and verify"));
  EXPECT_GE(h.record("Cancel").rect.width(), 100.0f);
  EXPECT_EQ(h.record("url").label, "Repository URL (HTTPS)");

  // The surrounding spaces must be gone from the URL in the request, and the old error must be
  // cleared when verification starts.
  state.url = " https://repo.example/new.json ";
  state.key = " KEY ";
  state.error = "earlier failure";
  click("Fetch and verify", draw);
  EXPECT_EQ(testsupport::request_names(backend->take_requests()),
            std::vector<std::string>{"AddRepository:https://repo.example/new.json"});
  EXPECT_FALSE(state.error);
  EXPECT_TRUE(shown("Verifying repository\u2026"));
  EXPECT_FALSE(enabled("url"));

  // Writes the outcome of a successful verification straight into the state; the next frame then
  // shows the result view.
  state.verifying = false;
  state.result = user("new");
  h.frame(draw);
  EXPECT_TRUE(shown("Verified repository"));
  EXPECT_TRUE(shown("Repo new"));
  EXPECT_TRUE(shown("This public key will be pinned for future refreshes."));
  click("Add repository", draw);
  EXPECT_FALSE(state.open);
  ASSERT_EQ(app.settings.kesmark.repositories.size(), 2u);
  EXPECT_EQ(app.settings.kesmark.repositories[1].id, "new");
}

TEST_F(RepositoryFrames, ARefusedRepositoryKeepsTheResultViewWithItsReason) {
  LauncherApp app = make_app();
  app.settings.kesmark.repositories.push_back(user("dup"));
  AddRepositoryState state = fresh_add_repository_state();
  state.result = user("dup");
  const auto draw = [&](Ui& ui) { add_repository_window(ui, app, state, false); };
  click("Add repository", draw);
  EXPECT_TRUE(state.open);
  EXPECT_TRUE(shown("The repository could not be added."));
  EXPECT_TRUE(shown("This repository has already been added."));
  click("Back", draw);
  // Back drops the result but keeps the reason, which the input view goes on showing.
  EXPECT_FALSE(state.result);
  EXPECT_TRUE(shown("This repository has already been added."));
  click("Cancel", draw);
  EXPECT_FALSE(state.open);
}

TEST_F(RepositoryFrames, ArabicShowsTheArabicNameAndStatus) {
  set_language(*language_by_code("ar"));
  LauncherApp app = make_app();
  app.settings.kesmark.repositories.push_back(user("one"));
  const auto draw = [&](Ui& ui) { repositories_section(ui, app); };
  h.frame(draw);
  EXPECT_TRUE(shown("\u0645\u0633\u062a\u0648\u062f\u0639 one"));
  EXPECT_FALSE(shown("Repo one"));
  // The language is not part of app, so it is put back for later tests. The EXPECT checks above do
  // not return early, so a failed one still reaches this line.
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
