// The repository list's texts, control rules and frame edits, and the add-repository window's
// transitions, refusals included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "feed/repository_list.h"
#include "testsupport/recording_backend.h"
#include "ui/app/format.h"
#include "ui/i18n/language.h"
#include "ui/kes_repositories/add_repository_model.h"
#include "ui/kes_repositories/repository_list_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::example_repository;

// Checks the repository list's display and edit rules and the add-repository window against lists
// built by small helpers. user_repository makes entries whose address follows from their id,
// list_with puts the built-in entry first, and ids reduces a list to what the edit cases compare.
// The window tests drive an AddRepositoryState through start_fetch, a backend answer, then
// confirm_repository, go_back or cancel_add_repository. The confirm tests set the result by hand,
// since confirm_repository works on what an answer would have left there. The interface language
// is shared state, so the text test sets it back to kLanguages[0].
feed::RepositoryConfig user_repository(const std::string& id) {
  feed::RepositoryConfig entry = example_repository();
  entry.id = id;
  entry.url = "https://repo.example/";
  entry.url += id;
  entry.url += ".json";
  return entry;
}

// The built-in repository and `users` user repositories named u1, u2, ...
std::vector<feed::RepositoryConfig> list_with(std::size_t users) {
  // With the built-in entry at index 0, user uN sits at index N, which the control and edit cases
  // rely on.
  std::vector<feed::RepositoryConfig> list{feed::default_repository()};
  for (std::size_t i = 1; i <= users; ++i) {
    std::string id = "u";
    id += std::to_string(i);
    list.push_back(user_repository(id));
  }
  // The edit cases expect kesmark, u1, u2, u3 afterwards, so normalizing must leave a list that is
  // already in order as it is.
  feed::normalize_repositories(list);
  return list;
}

std::vector<std::string> ids(const std::vector<feed::RepositoryConfig>& list) {
  std::vector<std::string> out;
  for (const auto& entry : list) out.push_back(entry.id);
  return out;
}

TEST(RepositoryTexts, RefreshLineTimeAndStatusInBothLanguages) {
  struct Case {
    std::optional<std::int64_t> refreshed;
    feed::RepositoryStatus status;
    std::string language;
    std::string line;
  };
  // Times are seconds since 1970 in UTC, cut down to the minute: 1'700'000'059 is 22:14:19 and
  // shows as 22:14. Before 1970 the cut must still go downwards, so -1 is 23:59 of the day before,
  // not 00:00. A missing time means never refreshed, while 0 is a real time.
  const std::vector<Case> cases = {
      {std::nullopt, feed::RepositoryStatus::Offline, "en", "Never refreshed \u00b7 Offline"},
      {0, feed::RepositoryStatus::Ok, "en", "1970-01-01 00:00 UTC \u00b7 OK"},
      {1'700'000'059, feed::RepositoryStatus::Expired, "de", "2023-11-14 22:14 UTC \u00b7 Expired"},
      {-1, feed::RepositoryStatus::Disabled, "en", "1969-12-31 23:59 UTC \u00b7 Disabled"},
      {951'825'600, feed::RepositoryStatus::Ok, "ar", "2000-02-29 12:00 UTC \u00b7 \u0645\u062d\u062f\u0651\u062b"},
      {-62'135'596'800, feed::RepositoryStatus::Ok, "en", "0001-01-01 00:00 UTC \u00b7 OK"},
  };
  for (const Case& c : cases) {
    feed::RepositoryConfig entry = example_repository();
    entry.last_refresh = c.refreshed;
    entry.status = c.status;
    EXPECT_EQ(repository_refresh_line(entry, c.language), c.line);
  }
  // The count takes the language's plural rules.
  const struct {
    const char* language;
    std::uint64_t count;
    const char* text;
  } counts[] = {
      {"en", 1, "1 app"},          {"en", 12, "12 apps"},       {"en", 0, "0 apps"},      {"de", 1, "1 App"},
      {"de", 3, "3 Apps"},         {"pl", 1, "1 aplikacja"},    {"pl", 3, "3 aplikacje"}, {"pl", 5, "5 aplikacji"},
      {"ru", 21, "21 приложение"}, {"ru", 12, "12 приложений"}, {"ar", 2, "تطبيقان"},     {"ar", 5, "5 تطبيقات"},
      {"ar", 11, "11 تطبيقًا"},
  };
  // Plural forms don't follow from "one or more": Russian 21 takes the singular form but 12 the
  // many form, Polish splits 3 from 5, and Arabic 2 is a dual written without its number.
  for (const auto& c : counts) {
    // repository_app_count takes no language and uses the one set here, unlike
    // repository_refresh_line above. The looked-up pointer is dereferenced directly, so a code in
    // the table must be one the catalogue knows.
    set_language(*language_by_code(c.language));
    EXPECT_EQ(repository_app_count(c.count), c.text) << c.language << " " << c.count;
  }
  // Later tests would otherwise run in Arabic, the last language of the loop. A failed EXPECT does
  // not leave the test, so this line is still reached.
  set_language(kLanguages[0]);
  EXPECT_EQ(repository_conflicts_text({}), "");
  EXPECT_EQ(repository_conflicts_text({"quill (alpha)", "ink (beta)"}), "quill (alpha), ink (beta)");
}

TEST(RepositoryControlsRule, CoreLockedFirstUserCannotRiseLastCannotSink) {
  const auto list = list_with(3);
  struct Case {
    std::size_t index;
    bool toggle, up, down, remove;
  };
  // The list has four entries. Index 1 can't rise because that would take place 0 from the
  // built-in entry, and index 3 can't sink because it equals size - 1.
  const std::vector<Case> cases = {{0, false, false, false, false},
                                   {1, true, false, true, true},
                                   {2, true, true, true, true},
                                   {3, true, true, false, true}};
  for (const Case& c : cases) {
    const RepositoryControls controls = repository_controls(list[c.index], c.index, list.size());
    EXPECT_EQ(controls.enable_switch, c.toggle) << c.index;
    EXPECT_EQ(controls.move_up, c.up) << c.index;
    EXPECT_EQ(controls.move_down, c.down) << c.index;
    EXPECT_EQ(controls.remove, c.remove) << c.index;
  }
  // Here index 0 is both the core entry and the last one, and nothing may be offered for it.
  const auto alone = list_with(0);
  const RepositoryControls core = repository_controls(alone[0], 0, 1);
  EXPECT_FALSE(core.enable_switch || core.move_up || core.move_down || core.remove);
}

TEST(RepositoryEditsRule, RemovalFirstThenAMoveCheckedAgainstTheShorterList) {
  struct Case {
    std::string name;
    RepositoryEdits edits;
    std::vector<std::string> after;
  };
  // An edit holds the index to remove, then a from and to pair. Removing 1 from kesmark, u1, u2,
  // u3 leaves kesmark, u2, u3, so the move 1 to 2 swaps u2 and u3: its indices count in the
  // shortened list. Index 0 can be neither removed nor moved onto, and indices out of range change
  // nothing.
  const std::vector<Case> cases = {
      {"move up", {std::nullopt, {{2, 1}}}, {"kesmark", "u2", "u1", "u3"}},
      {"remove the middle", {1, std::nullopt}, {"kesmark", "u2", "u3"}},
      {"remove, then swap what is left", {1, {{1, 2}}}, {"kesmark", "u3", "u2"}},
      // The move was asked for the old last entry, which the removal shifted out of reach.
      {"move past the end after a removal", {2, {{3, 2}}}, {"kesmark", "u1", "u3"}},
      {"never the core entry", {0, {{1, 0}}}, {"kesmark", "u1", "u2", "u3"}},
      {"an index beyond the list", {9, {{1, 9}}}, {"kesmark", "u1", "u2", "u3"}},
  };
  for (const Case& c : cases) {
    // Edits work in place, so each case needs its own list.
    auto list = list_with(3);
    apply_repository_edits(list, c.edits);
    EXPECT_EQ(ids(list), c.after) << c.name;
  }
}

// Adds nothing to AppTest; it gives the window's tests a group name of their own.
class AddRepository : public AppTest {};

TEST_F(AddRepository, FetchNeedsBothTextsAndSendsThemTrimmed) {
  AddRepositoryState state = fresh_add_repository_state();
  EXPECT_TRUE(state.open);
  EXPECT_FALSE(can_fetch(state));
  // Text made of blanks alone counts as missing, so a key by itself is not enough.
  state.url = "  \t ";
  state.key = "abc";
  EXPECT_FALSE(can_fetch(state));
  EXPECT_FALSE(start_fetch(state));
  EXPECT_FALSE(state.verifying);

  // The address ends in a no-break space, two bytes in UTF-8, so trimming must know more than the
  // ASCII blanks.
  state.url = "  https://repo.example/r.json\u00a0";
  state.key = "\tKEY= ";
  state.error = "old failure";
  const auto request = start_fetch(state);
  // An ASSERT, because the next lines dereference the request.
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url, "https://repo.example/r.json");
  EXPECT_EQ(request->public_key, "KEY=");
  EXPECT_EQ(state.url, "  https://repo.example/r.json\u00a0") << "the field keeps what was typed";
  EXPECT_TRUE(state.verifying);
  EXPECT_FALSE(state.error);
  // Both texts are still filled in, so the verifying flag alone is what blocks a second fetch.
  EXPECT_FALSE(can_fetch(state)) << "locked while verifying";
}

TEST_F(AddRepository, AnswersMoveTheStateAndALateAnswerStaysClosed) {
  LauncherApp app = make_app();
  app.memory.add_repository = fresh_add_repository_state();
  app.memory.add_repository->url = "https://repo.example/r.json";
  app.memory.add_repository->key = "KEY";
  ASSERT_TRUE(start_fetch(*app.memory.add_repository));

  // A failed answer ends the verifying state and leaves its message, with no result. That unlocks
  // the window, so the same texts can be fetched again below.
  handle_backend_event(app, 1.0, native::event::RepositoryAdded{make_error("signature not valid")});
  EXPECT_FALSE(app.memory.add_repository->verifying);
  EXPECT_EQ(app.memory.add_repository->error, "signature not valid");
  EXPECT_FALSE(app.memory.add_repository->result);

  ASSERT_TRUE(start_fetch(*app.memory.add_repository));
  // Cancelling closes the window while the request is still out, so its answer can arrive
  // afterwards.
  cancel_add_repository(*app.memory.add_repository);
  handle_backend_event(
      app, 2.0,
      native::event::RepositoryAdded{std::make_shared<const feed::RepositoryConfig>(user_repository("late"))});
  EXPECT_FALSE(app.memory.add_repository->open);
  EXPECT_TRUE(app.memory.add_repository->result) << "the answer lands in the closed window's state";
  // Opening the window again replaces the whole state, which is what drops the late result;
  // clearing single fields could let it show up.
  app.memory.add_repository = fresh_add_repository_state();
  EXPECT_EQ(*app.memory.add_repository, fresh_add_repository_state());
}

TEST_F(AddRepository, ConfirmAppendsOrRefusesWithTheReason) {
  struct Case {
    std::string name;
    std::size_t users;
    feed::RepositoryConfig verified;
    std::optional<std::string> refusal;
  };
  // The two duplicates each collide in one field only: this one shares the id u1 but not the
  // address, the next one shares u2's address under a new id. Either match has to be enough.
  feed::RepositoryConfig same_id = user_repository("u1");
  same_id.url = "https://elsewhere.example/r.json";
  feed::RepositoryConfig same_url = user_repository("fresh");
  same_url.url = user_repository("u2").url;
  feed::RepositoryConfig builtin_url = user_repository("fresh");
  builtin_url.url = feed::builtin_repository_url();
  // kesmark is also the id of the entry at index 0, yet the expected text is the one about the
  // built-in place. The reserved id must therefore be tested before the duplicate id.
  feed::RepositoryConfig reserved = user_repository("kesmark");
  reserved.url = "https://elsewhere.example/k.json";
  feed::RepositoryConfig core = user_repository("fresh");
  core.core = true;
  feed::RepositoryConfig malformed = user_repository("Not An Id");
  const std::string duplicate = "This repository has already been added.";
  const std::string full = "Tolvane keeps at most 15 repositories besides the built-in one. Remove one to add another.";
  // The limit leaves out the built-in entry: 14 users plus one make the allowed 15, while 15 plus
  // one are refused.
  const std::vector<Case> cases = {
      {"new", 2, user_repository("fresh"), std::nullopt},
      {"the fifteenth", 14, user_repository("fresh"), std::nullopt},
      {"same id", 2, same_id, duplicate},
      {"same address", 2, same_url, duplicate},
      {"the built-in address", 0, builtin_url, duplicate},
      {"list full", 15, user_repository("fresh"), full},
      {"reserved id", 1, reserved, "This repository claims the built-in repository's place and can't be added."},
      {"core flag", 1, core, "This repository claims the built-in repository's place and can't be added."},
      {"malformed id", 1, malformed, "This repository's id is not valid, so it can't be added."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = list_with(c.users);
    const auto before = list;
    AddRepositoryState state = fresh_add_repository_state();
    state.result = c.verified;
    const bool added = confirm_repository(state, list);
    // repository_refusal is asked about the untouched list, so it has to agree with what
    // confirm_repository did.
    EXPECT_EQ(repository_refusal(c.verified, before).has_value(), c.refusal.has_value());
    if (c.refusal) {
      EXPECT_FALSE(added);
      EXPECT_EQ(state.error, *c.refusal);
      EXPECT_TRUE(state.open && state.result) << "the result view stays";
      EXPECT_EQ(list, before);
    } else {
      EXPECT_TRUE(added);
      EXPECT_FALSE(state.open);
      ASSERT_EQ(list.size(), before.size() + 1);
      // A new entry goes to the end, exactly as it was verified.
      EXPECT_EQ(list.back(), c.verified);
    }
  }
}

TEST_F(AddRepository, BackKeepsTheTextsAndTheRefusal) {
  auto list = list_with(1);
  AddRepositoryState state = fresh_add_repository_state();
  state.url = " typed ";
  // list_with(1) already holds u1, so confirming must be refused and leave a reason behind.
  state.result = user_repository("u1");
  EXPECT_FALSE(confirm_repository(state, list));
  // Going back drops the result but not the error, so the reason can still be read next to the
  // typed texts.
  go_back(state);
  EXPECT_FALSE(state.result);
  EXPECT_EQ(state.url, " typed ");
  EXPECT_EQ(state.error, "This repository has already been added.");
  // A fetch needs both texts, so without a key it would not start.
  state.key = "k";
  start_fetch(state);
  EXPECT_FALSE(state.error) << "a new fetch clears it";
}

}  // namespace
}  // namespace tolvane::ui
